#pragma once

namespace kel {

// The name by which the installer and the uninstaller see that Kelvora is
// running (packaging/windows/kelvora.nsi asks for the same name): a running
// program's files are locked, and replacing or removing them half-way would
// leave a broken installation behind.
inline constexpr const wchar_t *runningInstanceName = L"cz.kelvora.Kelvora.running";

// Marks the program as running for as long as the object lives. Where no
// installer looks (Linux, where a package manager replaces files in use
// safely), it does nothing.
class RunningInstance {
public:
    RunningInstance();
    ~RunningInstance();
    RunningInstance(const RunningInstance &) = delete;
    RunningInstance &operator=(const RunningInstance &) = delete;

private:
    void *handle_ = nullptr;
};

} // namespace kel
