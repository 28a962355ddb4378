#include "toolkit/focusframe.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPen>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace kel {

namespace {

double relativeLuminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// The style's own focus frame is a light tint of the highlight over a grey
// frame; a darker frame of the highlight's hue, two pixels wide, is drawn
// over it.
class StrongFocusStyle : public QProxyStyle {
public:
    explicit StrongFocusStyle(const QString &base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if ((element == PE_FrameLineEdit || (element == PE_Frame && qobject_cast<const QPlainTextEdit *>(widget)))
            && (option->state & State_HasFocus) && !qobject_cast<const QComboBox *>(widget ? widget->parentWidget() : nullptr))
            strongFrame(option->rect, option->palette, painter);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control == CC_ComboBox && (option->state & State_HasFocus))
            strongFrame(option->rect, option->palette, painter);
    }

private:
    static void strongFrame(const QRect &rect, const QPalette &palette, QPainter *painter)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        QPen pen(focusFrameColour(palette));
        pen.setWidth(2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor focusFrameColour(const QPalette &palette)
{
    // The highlight's hue, darkened (or, on a dark background, lightened)
    // until it stands 7:1 from the window's background; the unfocused frame
    // lies between the two, a little way from the background, so it stays
    // well apart from it too.
    const QColor background = palette.color(QPalette::Window);
    const bool darkBackground = relativeLuminance(background) < 0.18;
    QColor colour = palette.color(QPalette::Highlight);
    for (int step = 0; step < 40 && contrastRatio(colour, background) < 7; ++step)
        colour = darkBackground ? colour.lighter(110) : colour.darker(110);
    if (contrastRatio(colour, background) < 7)
        colour = darkBackground ? QColor(Qt::white) : QColor(Qt::black);
    return colour;
}

void useStrongFocusFrames()
{
    if (dynamic_cast<StrongFocusStyle *>(QApplication::style()))
        return;
    QApplication::setStyle(new StrongFocusStyle(QApplication::style()->name()));
}

} // namespace kel
