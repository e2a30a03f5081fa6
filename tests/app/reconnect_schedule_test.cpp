// When the client connects again by itself, and when it does not.
#include <gtest/gtest.h>

#include <vector>

#include "app/core/reconnect_schedule.h"

namespace {

using S = pelk_reconnect_schedule;

// Drops a settled connection, then fails every attempt: the waits double
// from 2 s to 60 s, each attempt comes exactly when its wait is over, and
// the tenth failure gives up.
TEST(ReconnectSchedule, WaitsDoubleToAMinuteAndTenFailuresGiveUp) {
  S s;
  int64_t now = 1000;
  ASSERT_EQ(s.connection_ended(PELK_END_DROPPED, true, now), S::WAITING);
  std::vector<int> delays;
  for (;;) {
    delays.push_back(s.delay_s());
    const int64_t due = now + s.delay_s() * 1000;
    EXPECT_EQ(s.tick(due - 1), S::NOTHING);
    ASSERT_EQ(s.tick(due), S::CONNECT);
    EXPECT_TRUE(s.attempting());
    now = due + 5;
    const S::event e = s.connection_ended(PELK_END_CONNECT_FAILED, true, now);
    if (e == S::GAVE_UP) break;
    ASSERT_EQ(e, S::WAITING);
  }
  EXPECT_EQ(delays, (std::vector<int>{2, 4, 8, 16, 32, 60, 60, 60, 60, 60}));
  EXPECT_FALSE(s.waiting());
  EXPECT_EQ(s.tick(now + 100000), S::NOTHING);
}

TEST(ReconnectSchedule, WhatStartsWaitingAndWhatDoesNot) {
  struct row {
    pelk_connection_end why;
    bool automatic;
    S::event expect;
  };
  const row rows[] = {
      {PELK_END_DROPPED, true, S::WAITING},
      {PELK_END_DROPPED, false, S::NOTHING},        // the setting is off
      {PELK_END_REQUESTED, true, S::NOTHING},       // //disconnect, quit, logoff
      {PELK_END_REFUSED, true, S::NOTHING},         // a certificate the client refused
      {PELK_END_CONNECT_FAILED, true, S::NOTHING},  // the player's own connect
  };
  for (const row& r : rows) {
    S s;
    EXPECT_EQ(s.connection_ended(r.why, r.automatic, 0), r.expect) << r.why << r.automatic;
  }
}

TEST(ReconnectSchedule, StopEndsTheWaitAndASettledConnectionStartsOver) {
  S s;
  s.connection_ended(PELK_END_DROPPED, true, 0);
  EXPECT_TRUE(s.stop());
  EXPECT_FALSE(s.stop());
  EXPECT_EQ(s.tick(1000000), S::NOTHING);

  // Two failures, then an attempt that gets through and logs in: the next
  // drop waits 2 s again.
  s.connection_ended(PELK_END_DROPPED, true, 0);
  s.tick(2000);
  s.connection_ended(PELK_END_CONNECT_FAILED, true, 2000);
  s.tick(6000);
  s.connected();
  s.settled();
  EXPECT_EQ(s.connection_ended(PELK_END_DROPPED, true, 9000), S::WAITING);
  EXPECT_EQ(s.delay_s(), 2);
}

// A server that takes each connection and closes it at once is not called
// every two seconds for ever: those drops count as failed attempts.
TEST(ReconnectSchedule, AConnectionThatDropsAtOnceCountsAsAFailure) {
  S s;
  int64_t now = 0;
  S::event e = s.connection_ended(PELK_END_DROPPED, true, now);
  int attempts = 0;
  while (e == S::WAITING) {
    now += s.delay_s() * 1000;
    ASSERT_EQ(s.tick(now), S::CONNECT);
    s.connected();
    now += 10;
    e = s.connection_ended(PELK_END_DROPPED, true, now);
    ++attempts;
  }
  EXPECT_EQ(e, S::GAVE_UP);
  EXPECT_EQ(attempts, S::max_failures);
}

}  // namespace
