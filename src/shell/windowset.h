#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace kel {

class TForm;
class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TForm9;

// The program's nine windows, one instance each; they point into the
// WindowSet that exists now and are null while none does. Handlers reach
// the other windows through these.
extern TForm1 *Form1;
extern TForm2 *Form2;
extern TForm3 *Form3;
extern TForm4 *Form4;
extern TForm5 *Form5;
extern TForm6 *Form6;
extern TForm7 *Form7;
extern TForm8 *Form8;
extern TForm9 *Form9;

// One run's windows. Creating the set starts every module's values afresh
// (so each test can build its own) and creates the nine windows, hidden, in
// their fixed order, the main window first; each one's create handler runs
// then. Destroying the set destroys them in the reverse order, the main
// window last, and the names become null.
class WindowSet {
public:
    WindowSet();
    ~WindowSet();
    WindowSet(const WindowSet &) = delete;
    WindowSet &operator=(const WindowSet &) = delete;

private:
    template <class Form>
    void create(Form *&name);
    void destroy();

    struct Created {
        std::unique_ptr<TForm> window;
        std::function<void()> forget; // makes its name null
    };
    std::vector<Created> windows_; // in the order of creation
};

} // namespace kel
