#pragma once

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
class WindowSet;

// The program-wide name of one window of the set. It reads like the window
// itself (Form1->Show(), TForm *window = Form1) and always means the one
// window of the set that exists now: a module window is built the first time
// anything reaches it, so start-up pays for the main window alone. While no
// set exists (and while one is being destroyed) it is a null window.
template <class Form>
class WindowRef {
public:
    constexpr WindowRef() = default;
    WindowRef(const WindowRef &) = delete;
    WindowRef &operator=(const WindowRef &) = delete;

    Form *get() const { return window_ ? window_ : create(); }
    Form *operator->() const { return get(); }
    operator Form *() const { return get(); }
    // Whether the window has been built; never builds it.
    bool built() const { return window_ != nullptr; }

private:
    friend class WindowSet;
    Form *create() const;
    // Set by create() on first use: a name that is read is built.
    mutable Form *window_ = nullptr;
};

// The program's nine windows, one instance each; valid while a WindowSet
// exists. Handlers reach the other windows through these.
extern WindowRef<TForm1> Form1;
extern WindowRef<TForm2> Form2;
extern WindowRef<TForm3> Form3;
extern WindowRef<TForm4> Form4;
extern WindowRef<TForm5> Form5;
extern WindowRef<TForm6> Form6;
extern WindowRef<TForm7> Form7;
extern WindowRef<TForm8> Form8;
extern WindowRef<TForm9> Form9;

extern template class WindowRef<TForm1>;
extern template class WindowRef<TForm2>;
extern template class WindowRef<TForm3>;
extern template class WindowRef<TForm4>;
extern template class WindowRef<TForm5>;
extern template class WindowRef<TForm6>;
extern template class WindowRef<TForm7>;
extern template class WindowRef<TForm8>;
extern template class WindowRef<TForm9>;

// One run's windows. Creating the set starts every module's values afresh
// (so each test can build its own) and builds the main window, hidden; each
// module window follows on first use, after the earlier windows of its own
// module, so the windows of a module still come in their fixed order. A
// window built late therefore never resets what its module already holds.
// Destroying the set destroys the windows in the reverse order, the main
// window last.
class WindowSet {
public:
    WindowSet();
    ~WindowSet();
    WindowSet(const WindowSet &) = delete;
    WindowSet &operator=(const WindowSet &) = delete;

private:
    template <class Form>
    friend class WindowRef;
    std::vector<std::unique_ptr<TForm>> built_; // in the order they were built
};

} // namespace kel
