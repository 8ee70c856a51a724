#pragma once

#include <signal.h>

#include <initializer_list>

// Holds back signals while it lives; a signal that arrives meanwhile is delivered when
// the block ends. Without a list it holds back every signal that can be held back.
class SignalBlock {
public:
    SignalBlock()
    {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &previous_);
    }
    explicit SignalBlock(std::initializer_list<int> signal_numbers)
    {
        sigset_t some;
        sigemptyset(&some);
        for (int signal_number : signal_numbers)
            sigaddset(&some, signal_number);
        sigprocmask(SIG_BLOCK, &some, &previous_);
    }
    ~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t previous_{};
};
