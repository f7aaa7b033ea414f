// The screen device context over QPainter: alignment of TextOut, opaque text
// cells, and word wrap whose measured height is what it draws.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/qt/QPainterDeviceContext.h"

namespace {

using platform::SystemColor;
using platform::TextAlign;

// Draws on a grey 600 by 200 image and reads the pixels back. Base is set to white and Text to
// black, so the text, the cell behind it and untouched ground can be told apart by exact colour.
class QPainterDeviceContextTest : public ::testing::Test {
  protected:
    // Text drawing needs a QGuiApplication, so one is made for the suite unless it already exists.
    // The arguments are static because Qt refers to argc and argv for as long as the application
    // lives, and the application is never deleted here. The offscreen platform must be chosen
    // before construction, and a choice already in the environment is kept.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char arg0[] = "test";
        static char* argv[] = {arg0, nullptr};
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }
    QPainterDeviceContextTest() : image(600, 200, QImage::Format_RGB32) {
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        image.fill(Qt::gray);
    }
    // Columns [left, right) of the image that hold a pixel of `color`.
    std::pair<int, int> columnsWith(QColor color, int top, int bottom) const {
        // Start values for an empty range: if no pixel matches, the result is {600, -1}, so a
        // second value of -1 means that the colour is absent.
        int left = image.width(), right = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == color) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                }
        return {left, right};
    }
    QImage image;
    QPalette palette;
};

TEST_F(QPainterDeviceContextTest, TextOutAlignsOnTheReferencePointWithAnOpaqueCell) {
    int lh = 0, width = 0, byteWidth = 0;
    {
        // The block ends the painter before the image is read.
        QPainter painter(&image);
        platform::qt::QPainterDeviceContext dc(painter, palette);
        lh = dc.lineHeight();
        width = dc.textWidth("1,234");
        byteWidth = dc.textWidth("Byte");
        dc.setTextColor(SystemColor::WindowText);
        dc.setBackgroundColor(SystemColor::Window);
        dc.setBackgroundOpaque(true);
        // For right alignment x is the right edge of the cell, which spans 300 - width to 300. The
        // next text starts at 320, so a grey gap remains between the two cells.
        dc.textOut(300, 10, TextAlign::Right, "1,234");
        dc.textOut(320, 10, TextAlign::Left, "Byte");
    }
    ASSERT_GT(width, 0);
    const auto inked = columnsWith(Qt::black, 10, 10 + lh);
    EXPECT_GE(inked.first, 300 - width);
    // One pixel of slack lets a glyph reach just past its measured width.
    EXPECT_LE(inked.second, 320 + byteWidth + 1);
    // The cell behind the right-aligned text is the window colour, from
    // x - width to x, and nothing is drawn above the cell's top.
    EXPECT_EQ(image.pixelColor(300 - width, 10 + 1), QColor(Qt::white));
    // Column 299 is the last one of the cell, and 301 lies in the gap before the next text.
    EXPECT_EQ(image.pixelColor(299, 10 + 1), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(301, 10 + 1), QColor(Qt::gray));
    EXPECT_EQ(columnsWith(Qt::black, 0, 10).second, -1);
}

TEST_F(QPainterDeviceContextTest, WrappedHeightIsWhatIsDrawn) {
    const char* text = "Graphics, Printers, Modems, Spreadsheets, Databases, Networking";
    QPainter painter(&image);
    platform::qt::QPainterDeviceContext dc(painter, palette);
    const unsigned flags = platform::kDtWordBreak | platform::kDtExternalLeading;
    const int lh = dc.lineHeight();
    // The rectangles are one line high, yet the narrow one must report more than two lines: the
    // height comes from the wrapped text and not from the rectangle's bottom.
    const int wide = dc.drawText({0, 0, 590, lh}, text, flags | platform::kDtCalcRect);
    const int narrow = dc.drawText({0, 0, 150, lh}, text, flags | platform::kDtCalcRect);
    EXPECT_EQ(wide, lh);
    EXPECT_GT(narrow, 2 * lh);
    EXPECT_EQ(narrow % lh, 0);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::gray)) << "measuring draws nothing";

    dc.setTextColor(SystemColor::WindowText);
    dc.setBackgroundOpaque(false);
    // From 10 to 160 is the same 150 pixels as in the narrow measurement, so the lines must break
    // at the same places and give the same height.
    EXPECT_EQ(dc.drawText({10, 0, 160, lh}, text, flags), narrow);
    painter.end();
    const auto inked = columnsWith(Qt::black, 0, narrow);
    EXPECT_GE(inked.first, 10);
    EXPECT_LE(inked.second, 160 + 2) << "lines stay within the rectangle";
    EXPECT_NE(columnsWith(Qt::black, narrow - lh, narrow).second, -1) << "the last line is drawn";
    EXPECT_EQ(columnsWith(Qt::black, narrow, 200).second, -1) << "nothing below the height";
}

// The selection's colours are the palette's highlight colours; a context made
// from a font measures as the painter does and draws nothing.
TEST_F(QPainterDeviceContextTest, HighlightColoursAndTheMeasuringContext) {
    // These colours appear nowhere else in the test, so finding them in the image shows that the
    // highlight roles were used.
    palette.setColor(QPalette::Highlight, QColor(10, 20, 200));
    palette.setColor(QPalette::HighlightedText, QColor(250, 250, 5));
    QPainter painter(&image);
    platform::qt::QPainterDeviceContext dc(painter, palette);
    dc.fillRect({0, 0, 50, 20}, SystemColor::Highlight);
    dc.setTextColor(SystemColor::HighlightText);
    dc.setBackgroundColor(SystemColor::Highlight);
    dc.setBackgroundOpaque(true);
    // Starts at 60, clear of the rectangle filled up to 50, so the fill and the text can be
    // checked apart.
    dc.textOut(60, 0, TextAlign::Left, "Byte");
    const int width = dc.textWidth("Graphics, Printers");
    const int wrapped =
        dc.drawText({0, 0, 60, 20}, "Graphics, Printers, Modems",
                    platform::kDtWordBreak | platform::kDtExternalLeading | platform::kDtCalcRect);
    // The painter has to finish before the pixels are read and before a second context is given
    // the same image.
    painter.end();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(10, 20, 200));
    EXPECT_NE(columnsWith(QColor(250, 250, 5), 0, 20).second, -1);

    // QImage shares its pixels until one copy is written to, so this copy keeps the present state
    // even if the calls below were to paint.
    const QImage before = image;
    platform::qt::QPainterDeviceContext measure(QFont(), &image);
    EXPECT_EQ(measure.textWidth("Graphics, Printers"), width);
    EXPECT_EQ(measure.drawText(
                  {0, 0, 60, 20}, "Graphics, Printers, Modems",
                  platform::kDtWordBreak | platform::kDtExternalLeading | platform::kDtCalcRect),
              wrapped);
    // If this call painted, it would cover the highlight fill and the grey ground with black, and
    // the comparison below would fail.
    measure.fillRect({0, 0, 100, 40}, SystemColor::WindowText);
    measure.textOut(0, 0, TextAlign::Left, "Byte");
    EXPECT_EQ(image, before) << "measuring draws nothing";
}

}  // namespace
