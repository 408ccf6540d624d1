// The probe's hold on a step of the web engine's start-up (web_exit_probe.cpp), in a library that
// needs nothing but the C library and that the probe loads as the step begins: the exit's teardown
// of the libraries, which takes the last loaded first, reaches it among the last, after GObject's
// and WebKit's. Its destructor lets the held step go on and waits until the next one begins (20 s
// at most), so that the step's work runs in the middle of that teardown, as a slow step on a busy
// machine does.
#define _GNU_SOURCE
#include <pthread.h>
#include <time.h>

static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
static int tearingDown = 0;
static int nextBegun = 0;

static struct timespec inSeconds(int seconds) {
  struct timespec at;
  clock_gettime(CLOCK_MONOTONIC, &at);
  at.tv_sec += seconds;
  return at;
}

// The start-up thread, at the step (the library is loaded then): returns once the libraries'
// teardown has begun.
void kv_web_exit_hold_step(void) {
  const struct timespec limit = inSeconds(20);
  pthread_mutex_lock(&mutex);
  while (!tearingDown)
    if (pthread_cond_clockwait(&changed, &mutex, CLOCK_MONOTONIC, &limit) != 0) break;
  pthread_mutex_unlock(&mutex);
}

// The start-up thread: the step after it begins.
void kv_web_exit_next_step_begun(void) {
  pthread_mutex_lock(&mutex);
  nextBegun = 1;
  pthread_cond_broadcast(&changed);
  pthread_mutex_unlock(&mutex);
}

__attribute__((destructor)) static void teardownReachesThis(void) {
  const struct timespec limit = inSeconds(20);
  pthread_mutex_lock(&mutex);
  tearingDown = 1;
  pthread_cond_broadcast(&changed);
  while (!nextBegun)
    if (pthread_cond_clockwait(&changed, &mutex, CLOCK_MONOTONIC, &limit) != 0) break;
  pthread_mutex_unlock(&mutex);
}
