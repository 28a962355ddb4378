#pragma once

#include "toolkit/controls.h"
#include "toolkit/form.h"

namespace kel {

class TForm7 : public TForm {
    Q_OBJECT
public:
    TForm7();

protected:
    void FormClose() override;
};

} // namespace kel
