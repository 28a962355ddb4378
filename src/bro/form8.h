#pragma once

#include "toolkit/controls.h"
#include "toolkit/form.h"

namespace kel {

class TForm8 : public TForm {
    Q_OBJECT
public:
    TForm8();

protected:
    void FormClose() override;
};

} // namespace kel
