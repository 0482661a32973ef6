#pragma once
// A mutex whose holder runs at the priority of the threads waiting for it, so that the refill
// thread, which runs at real-time priority where the system allows it, is never held up by a
// game thread that the system has put aside while it holds the lock.
#include <pthread.h>

class TAudioMutex {
 public:
  TAudioMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
  }
  ~TAudioMutex() { pthread_mutex_destroy(&mutex_); }
  TAudioMutex(const TAudioMutex&) = delete;
  TAudioMutex& operator=(const TAudioMutex&) = delete;

  void lock() { pthread_mutex_lock(&mutex_); }
  void unlock() { pthread_mutex_unlock(&mutex_); }
  bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }

 private:
  pthread_mutex_t mutex_;
};
