#pragma once

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

// Holds back signals on the calling thread while it lives; a signal that arrives
// meanwhile is delivered when the block ends. Without a list it holds back every signal
// that can be held back except those a fault raises (SIGSEGV, SIGBUS, SIGFPE, SIGILL):
// held back, a fault of the process's own would not end it, and what follows is undefined.
class SignalBlock {
public:
    SignalBlock()
    {
        sigset_t all;
        sigfillset(&all);
        for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
            sigdelset(&all, fault);
        pthread_sigmask(SIG_BLOCK, &all, &previous_);
    }
    explicit SignalBlock(std::initializer_list<int> signal_numbers)
    {
        sigset_t some;
        sigemptyset(&some);
        for (int signal_number : signal_numbers)
            sigaddset(&some, signal_number);
        pthread_sigmask(SIG_BLOCK, &some, &previous_);
    }
    ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t previous_{};
};
