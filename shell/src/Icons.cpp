#include "shell/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace shell {

namespace {

QPixmap Draw(int size, const QColor& colour, QChar letter) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal m = size / 16.0;
    // A page with a folded corner, the letter of the window on it.
    QPainterPath page;
    page.moveTo(2 * m, 1 * m);
    page.lineTo(11 * m, 1 * m);
    page.lineTo(14 * m, 4 * m);
    page.lineTo(14 * m, 15 * m);
    page.lineTo(2 * m, 15 * m);
    page.closeSubpath();
    p.setPen(QPen(colour.darker(160), m));
    p.setBrush(colour);
    p.drawPath(page);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(int(10 * m));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(2 * m, 3 * m, 12 * m, 12 * m), Qt::AlignCenter, QString(letter));
    return pixmap;
}

}  // namespace

QIcon ShellIcon(IconName name) {
    QColor colour;
    QChar letter;
    switch (name) {
        case IconName::Tabrix:
            colour = QColor(0x2a, 0x5d, 0xa8);
            letter = QLatin1Char('T');
            break;
        case IconName::Article:
            colour = QColor(0x3b, 0x7d, 0x3b);
            letter = QLatin1Char('A');
            break;
        case IconName::Location:
            colour = QColor(0x9a, 0x5b, 0x13);
            letter = QLatin1Char('L');
            break;
        case IconName::Keyword:
            colour = QColor(0x7a, 0x2e, 0x8e);
            letter = QLatin1Char('K');
            break;
    }
    QIcon icon;
    for (int size : {16, 32, 48}) {
        icon.addPixmap(Draw(size, colour, letter));
    }
    return icon;
}

}  // namespace shell
