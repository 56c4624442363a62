/*
 * Builds window services that log each request in the RecordedServices object and answer from its
 * preset fields.
 */
#include "ui/qt/ui_test_support.h"

namespace vellorin::ui::testing {

// The lambdas capture this, so the object must outlive the services and their copies.
WindowServices RecordedServices::Services() {
  return WindowServices{
      .ask =
          [this](QWidget* owner, const Message& message) {
            boxes.push_back({owner, message});
            // Recorded first, so on_box already finds the box in boxes.
            if (on_box) on_box(boxes.back());
            if (answers.empty()) return Answer::kOk;
            const Answer answer = answers.front();
            answers.pop_front();
            return answer;
          },
      .pick_folder =
          [this](QWidget*, const std::string& prompt, const std::string& start) {
            picker_prompt = prompt;
            picker_start = start;
            return picked;
          },
      .open_address = [this](const std::string& url) { opened.push_back(url); },
      .quit = [this] { ++quits; },
  };
}

}  // namespace vellorin::ui::testing
