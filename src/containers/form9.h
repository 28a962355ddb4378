#pragma once

#include "toolkit/controls.h"
#include "toolkit/form.h"

namespace kel {

class TForm9 : public TForm {
    Q_OBJECT
public:
    TForm9();

protected:
    void FormClose() override;
};

} // namespace kel
