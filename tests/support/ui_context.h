#pragma once

#include <deque>
#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/temp_workspace.h"
#include "ui/app_context.h"

namespace qm::test {

// Records every message box and answers Yes/No questions from a queue (No when empty).
class RecordingBoxes final : public ui::MessageBoxes {
 public:
  struct Shown {
    enum class Kind { Error, Warning, Question, ListQuestion } kind;
    std::string text;
    ui::Answer safe = ui::Answer::No;  // of a question
  };
  void Error(const std::string& text) override { shown.push_back({Shown::Kind::Error, text}); }
  void Warning(const std::string& text) override { shown.push_back({Shown::Kind::Warning, text}); }
  bool Ask_Yes_No(const std::string& text, ui::Answer safe) override {
    shown.push_back({Shown::Kind::Question, text, safe});
    return Next_Answer();
  }
  // Recorded as the question; the list is kept whole in `lists`.
  bool Ask_Over_List(const ui::ListQuestion& question) override {
    shown.push_back({Shown::Kind::ListQuestion, question.question, question.safe});
    lists.push_back(question);
    return Next_Answer();
  }
  std::string Last_Text() const { return shown.empty() ? std::string() : shown.back().text; }

  std::vector<Shown> shown;
  std::vector<ui::ListQuestion> lists;
  std::deque<bool> answers;

 private:
  bool Next_Answer() {
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// A whole AppContext of doubles over a fresh temporary workspace.
struct UiTestContext {
  UiTestContext() { workspace.Apply_To(state); }

  TempWorkspace workspace;
  ProgramState state;
  RecordingBoxes boxes;
  RecordingBrowser browser;
  FakeHttpClient http;
  FakeClock clock;
  FakeEchoClient echo{clock};
  FakeProcessLauncher launcher;
  ui::AppContext context{state, boxes, browser, http, echo, launcher, clock};
};

}  // namespace qm::test
