#include "support/platform.h"

pelk_mutex::pelk_mutex() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mutex_, &attr);
  pthread_mutexattr_destroy(&attr);
}
pelk_mutex::~pelk_mutex() { pthread_mutex_destroy(&mutex_); }
void pelk_mutex::lock() { pthread_mutex_lock(&mutex_); }
void pelk_mutex::unlock() { pthread_mutex_unlock(&mutex_); }
