#pragma once

#include "toolkit/controls.h"
#include "toolkit/form.h"

namespace kel {

class TForm5 : public TForm {
    Q_OBJECT
public:
    TForm5();

protected:
    void FormClose() override;
};

} // namespace kel
