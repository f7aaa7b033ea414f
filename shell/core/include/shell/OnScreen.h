// Windows open wholly on the screen (or the workspace) they are on: a
// rectangle larger than the area is made to fit it, one that hangs past an
// edge is moved back inside. Rectangles remembered on a larger screen, or a
// default size scaled up on a small one, would otherwise leave title bars
// and buttons out of reach.
#pragma once

namespace shell {

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Box&) const = default;
};

// `window` moved, and shrunk where it must be, to lie wholly inside `area`.
// `margins` are the parts the window manager adds around it (its title bar
// and borders): left, top, right, bottom; they must fit as well.
struct Margins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
Box FitInside(Box window, Box area, Margins margins = {});

}  // namespace shell
