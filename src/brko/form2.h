#pragma once

#include "toolkit/controls.h"
#include "toolkit/form.h"

namespace kel {

class TForm2 : public TForm {
    Q_OBJECT
public:
    TForm2();

protected:
    void FormClose() override;
};

} // namespace kel
