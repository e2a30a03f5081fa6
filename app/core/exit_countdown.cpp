/*
 * Counts down per tick: from 10, the ninth returns ORDERLY, the tenth FORCED, later ones WAIT.
 */
#include "app/core/exit_countdown.h"

pelk_exit_step pelk_exit_countdown::tick() {
  if (remaining_ <= 0) return PELK_EXIT_WAIT;
  remaining_--;
  if (remaining_ == 0) return PELK_EXIT_FORCED;
  return remaining_ == 1 ? PELK_EXIT_ORDERLY : PELK_EXIT_WAIT;
}
