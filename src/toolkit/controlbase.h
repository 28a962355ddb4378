#pragma once

namespace kel {

// What every control answers to, in the words the windows use: Show and
// Hide within its window, and whether it is shown there (independent of
// whether the window itself is in view).
template <class Widget>
class TControl : public Widget {
public:
    using Widget::Widget;
    void Show() { Widget::show(); }
    void Hide() { Widget::hide(); }
    bool Visible() const { return !Widget::isHidden(); }
};

} // namespace kel
