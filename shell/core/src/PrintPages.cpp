#include "platform/TextFormat.h"
#include "resources/StringIds.h"
#include "shell/ListPrinter.h"

namespace shell {

int HeaderWidth(platform::DeviceContext& dc, std::string_view title) {
    return dc.textWidth(title) + dc.averageCharWidth() +
           dc.textWidth(platform::FormatTextId(resources::kTextPageNumber, {99999}));
}

int PrintPages(platform::PrintDevice& device, const PrintArea& area, const PageForm& form,
               PrintEntries& entries, const bool& aborted) {
    platform::DeviceContext& dc = device.dc();
    const int lh = dc.lineHeight();
    constexpr int kFirstLine = 2;
    if (lh <= 0 || form.endLine - kFirstLine < 1 || HeaderWidth(dc, form.title) > area.width)
        return kPrintTooSmall;
    if (!entries.next())
        return 0;  // nothing to print: not even a title
    dc.setTextColor(platform::SystemColor::WindowText);
    dc.setBackgroundOpaque(false);
    auto y = [&](int line) { return area.top + line * lh; };
    int page = 1;
    bool more = true;
    int done = 0;  // lines of the current entry printed on earlier pages
    int need = entries.lines();
    while (more) {
        dc.textOut(area.left, y(0), platform::TextAlign::Left, form.title);
        dc.textOut(area.left + area.width, y(0), platform::TextAlign::Right,
                   platform::FormatTextId(resources::kTextPageNumber, {page}));
        ++page;
        int g = kFirstLine;
        while (more) {
            const int rest = need - done;
            const int room = form.endLine - g;
            if (rest <= room) {
                entries.draw(done, rest, y(g));
                g += rest;
                done = 0;
                more = entries.next();
                if (more)
                    need = entries.lines();
                continue;
            }
            if (g > kFirstLine)
                break;  // the entry starts the next page
            // Not even a page of its own holds it: fill this one, go on on the next.
            entries.draw(done, room, y(g));
            done += room;
            break;
        }
        const int result = device.newFrame();
        if (result < 0)
            return result;
        if (aborted)
            return 0;
    }
    return 0;
}

}  // namespace shell
