#include "toolkit/style.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <memory>

namespace kel {

namespace {

// The native look, but group box frames as the plain Windows style draws
// them: the native one loses the frame's bottom line at 125 % and 175 %
// (a fractional scale rounds it out of the box), the plain one draws its
// lines whole at every scale.
class WholeFramesStyle : public QProxyStyle {
public:
    WholeFramesStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("windowsvista"))),
          frames_(QStyleFactory::create(QStringLiteral("windows")))
    {
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_FrameGroupBox && frames_) {
            frames_->drawPrimitive(element, option, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    std::unique_ptr<QStyle> frames_;
};

} // namespace

void chooseStyle() { QApplication::setStyle(new WholeFramesStyle); }

} // namespace kel
