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

constinit WindowRef<TForm1> Form1;
constinit WindowRef<TForm2> Form2;
constinit WindowRef<TForm3> Form3;
constinit WindowRef<TForm4> Form4;
constinit WindowRef<TForm5> Form5;
constinit WindowRef<TForm6> Form6;
constinit WindowRef<TForm7> Form7;
constinit WindowRef<TForm8> Form8;
constinit WindowRef<TForm9> Form9;

namespace {

// The set whose windows the names stand for; null while none exists and
// while one is being destroyed, so that nothing is built then.
WindowSet *activeSet = nullptr;

// A run starts from the initial values of every module, whichever of its
// windows the user opens first and whenever.
void startModulesAfresh()
{
    brko::moduleValues = brko::ModuleValues{};
    broValues = BroValues{};
    containerTypeValues = ContainerTypeValues{};
    containerCountValues = ContainerCountValues{};
    economyValues = EconomyValues{};
}

// The windows a module's later window comes after, as in the fixed order of
// the set: Form1 calls up Form2, Form8 reads Form4's fields, Form9 Form6's.
template <class Form>
void buildEarlierOfModule()
{
}
template <> void buildEarlierOfModule<TForm1>() { Form2.get(); }
template <> void buildEarlierOfModule<TForm8>() { Form4.get(); }
template <> void buildEarlierOfModule<TForm9>() { Form6.get(); }

} // namespace

template <class Form>
Form *WindowRef<Form>::create() const
{
    // A window reached from its own constructor does not exist yet, as
    // before it was built at start.
    static bool building = false;
    if (!activeSet || building)
        return nullptr;
    buildEarlierOfModule<Form>();
    building = true;
    auto window = std::make_unique<Form>();
    building = false;
    Form *const built = window.get();
    activeSet->built_.push_back(std::move(window));
    window_ = built;
    return built;
}

template class WindowRef<TForm1>;
template class WindowRef<TForm2>;
template class WindowRef<TForm3>;
template class WindowRef<TForm4>;
template class WindowRef<TForm5>;
template class WindowRef<TForm6>;
template class WindowRef<TForm7>;
template class WindowRef<TForm8>;
template class WindowRef<TForm9>;

WindowSet::WindowSet()
{
    Q_ASSERT(!activeSet);
    startModulesAfresh();
    activeSet = this;
    try {
        Form3.get();
    } catch (...) {
        activeSet = nullptr;
        throw;
    }
}

WindowSet::~WindowSet()
{
    activeSet = nullptr;
    Form1.window_ = nullptr;
    Form2.window_ = nullptr;
    Form4.window_ = nullptr;
    Form5.window_ = nullptr;
    Form6.window_ = nullptr;
    Form7.window_ = nullptr;
    Form8.window_ = nullptr;
    Form9.window_ = nullptr;
    // Newest first, so the main window, built first, goes last.
    while (!built_.empty())
        built_.pop_back();
    Form3.window_ = nullptr;
}

} // namespace kel
