#pragma once

#include "toolkit/controls.h"
#include "toolkit/form.h"

namespace kel {

class TForm6 : public TForm {
    Q_OBJECT
public:
    TForm6();

protected:
    void FormClose() override;
};

} // namespace kel
