// Start-up and shutdown services owned by other subsystems, reached through
// one place so the application shell does not care which are built yet.
#pragma once

// The system configuration file and registry values (load at start-up,
// save every five minutes and at exit).
void pelk_load_system_config();
void pelk_save_system_config();

// After the main frame is destroyed the event loop should end by itself;
// if it has not within two ticks, the process ends with status 0.
void pelk_arm_forced_exit();
