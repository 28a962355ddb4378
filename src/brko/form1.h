#pragma once

#include "toolkit/controls.h"
#include "toolkit/form.h"

namespace kel {

class TForm1 : public TForm {
    Q_OBJECT
public:
    TForm1();

protected:
    void FormClose() override;
};

} // namespace kel
