// A host that writes down what the automation asked of it.
#pragma once

#include <string>
#include <vector>

#include "input/automation/automation.h"

struct recording_host : pelk_automation_host {
  void automation_command(const std::string& line, bool client) override {
    // Calls land in one list in the order they arrive, each tagged with its kind, so one
    // comparison checks kind, text and order; the client flag survives only as the prefix "client"
    // or "send".
    done.push_back((client ? "client " : "send ") + line);
  }
  void automation_sound(const std::string& name) override { done.push_back("sound " + name); }
  void automation_message(const std::string& text) override { done.push_back("message " + text); }
  void automation_speak(const std::string& text) override { done.push_back("speak " + text); }
  std::vector<std::string> done;
};
