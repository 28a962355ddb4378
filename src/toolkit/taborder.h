#pragma once

#include <initializer_list>

class QWidget;

namespace kel {

// Chains the tab order of sibling controls, given in their tab index order.
// A group box in the list stands for its own chain, set up before it.
void tabOrder(std::initializer_list<QWidget *> controls);
// The first tab stop set up by tabOrder for the children of parent.
QWidget *firstTabStop(QWidget *parent);

} // namespace kel
