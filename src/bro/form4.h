#pragma once

#include "toolkit/controls.h"
#include "toolkit/form.h"

namespace kel {

class TForm4 : public TForm {
    Q_OBJECT
public:
    TForm4();

protected:
    void FormClose() override;
};

} // namespace kel
