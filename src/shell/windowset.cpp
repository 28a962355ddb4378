#include "shell/windowset.h"

#include "advisor/form5.h"
#include "brko/form1.h"
#include "brko/form2.h"
#include "bro/form4.h"
#include "bro/form8.h"
#include "containers/form6.h"
#include "containers/form9.h"
#include "economy/form7.h"
#include "shell/form3.h"

namespace kel {

TForm1 *Form1 = nullptr;
TForm2 *Form2 = nullptr;
TForm3 *Form3 = nullptr;
TForm4 *Form4 = nullptr;
TForm5 *Form5 = nullptr;
TForm6 *Form6 = nullptr;
TForm7 *Form7 = nullptr;
TForm8 *Form8 = nullptr;
TForm9 *Form9 = nullptr;

// Each window is published as soon as it exists, in creation order, as a
// later window's create handler may rely on an earlier one.
WindowSet::WindowSet()
{
    form3_ = std::make_unique<TForm3>();
    Form3 = form3_.get();
    form2_ = std::make_unique<TForm2>();
    Form2 = form2_.get();
    form1_ = std::make_unique<TForm1>();
    Form1 = form1_.get();
    form4_ = std::make_unique<TForm4>();
    Form4 = form4_.get();
    form5_ = std::make_unique<TForm5>();
    Form5 = form5_.get();
    form6_ = std::make_unique<TForm6>();
    Form6 = form6_.get();
    form7_ = std::make_unique<TForm7>();
    Form7 = form7_.get();
    form8_ = std::make_unique<TForm8>();
    Form8 = form8_.get();
    form9_ = std::make_unique<TForm9>();
    Form9 = form9_.get();
}

WindowSet::~WindowSet()
{
    Form1 = nullptr;
    Form2 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    Form6 = nullptr;
    Form7 = nullptr;
    Form8 = nullptr;
    Form9 = nullptr;
    form9_.reset();
    form8_.reset();
    form7_.reset();
    form6_.reset();
    form5_.reset();
    form4_.reset();
    form1_.reset();
    form2_.reset();
    form3_.reset();
    Form3 = nullptr;
}

} // namespace kel
