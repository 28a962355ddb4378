#include "shell/windowset.h"

#include "advisor/form5.h"
#include "brko/brko_model.h"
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

namespace {

// A run starts from the initial values of every module.
void startModulesAfresh()
{
    brko::moduleValues = brko::ModuleValues{};
    broValues = BroValues{};
    containerTypeValues = ContainerTypeValues{};
    containerCountValues = ContainerCountValues{};
    economyValues = EconomyValues{};
}

} // namespace

template <class Form>
void WindowSet::create(Form *&name)
{
    auto window = std::make_unique<Form>();
    name = window.get();
    windows_.push_back({std::move(window), [&name] { name = nullptr; }});
}

WindowSet::WindowSet()
{
    startModulesAfresh();
    try {
        create(Form3);
        create(Form2);
        create(Form1);
        create(Form4);
        create(Form5);
        create(Form6);
        create(Form7);
        create(Form8);
        create(Form9);
    } catch (...) {
        destroy();
        throw;
    }
}

WindowSet::~WindowSet() { destroy(); }

void WindowSet::destroy()
{
    // Newest first, so the main window, created first, goes last; a window
    // being destroyed may still reach the ones created before it, never
    // one that is gone.
    while (!windows_.empty()) {
        windows_.back().forget();
        windows_.pop_back();
    }
}

} // namespace kel
