#include "standin/script/line_editor.h"

#include <cstdlib>
#include <iostream>

#include "standin/script/script_file.h"

#ifdef ORVEL_HAVE_LIBEDIT
#include <histedit.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "standin/drawing/interrupts.h"
#endif

namespace standin::cli {

std::string LineEditor::historyPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // An XDG folder is an absolute path; anything else is ignored, as the
  // XDG rules ask.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/orvel/history";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/state/orvel/history";
  return {};
}

#ifdef ORVEL_HAVE_LIBEDIT

namespace {

// The longest common beginning of the words.
std::string commonStart(const std::vector<std::string>& words) {
  std::string common = words.empty() ? std::string() : words[0];
  for (const std::string& w : words) {
    size_t n = 0;
    while (n < common.size() && n < w.size() && common[n] == w[n]) ++n;
    common.resize(n);
  }
  return common;
}

// A word as typed, compared with a word offered: "RO" and "\"RO" both
// begin "\"ROOF\"".
bool begins(const std::string& offered, const std::string& typed) {
  if (offered.compare(0, typed.size(), typed) == 0) return true;
  return !offered.empty() && offered[0] == '"' && (typed.empty() || typed[0] != '"') &&
         offered.compare(1, typed.size(), typed) == 0;
}

// The terminal's modes as the session found them, set back by a signal
// that ends the tool.
struct termios terminalAtStart;
void setTerminalBack() { tcsetattr(0, TCSANOW, &terminalAtStart); }

void makeFolders(const std::string& file) {
  for (size_t slash = file.find('/', 1); slash != std::string::npos;
       slash = file.find('/', slash + 1))
    mkdir(file.substr(0, slash).c_str(), 0700);  // what exists already stays as it is
}

}  // namespace

// Characters are read as UTF-8 whatever the locale the tool was started
// in says (it sets none: the C locale, in which the editor would drop every
// byte past ASCII); the locale it had is set back at the end.
class Utf8Characters {
 public:
  Utf8Characters() {
    const char* was = std::setlocale(LC_CTYPE, nullptr);
    was_ = was != nullptr ? was : "C";
    const char* is = std::setlocale(LC_CTYPE, "");
    if (is == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
      std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  ~Utf8Characters() { std::setlocale(LC_CTYPE, was_.c_str()); }
  Utf8Characters(const Utf8Characters&) = delete;
  Utf8Characters& operator=(const Utf8Characters&) = delete;

 private:
  std::string was_;
};

// Whether a byte is waiting on standard input, or comes within `ms`.
bool byteWithin(int ms) {
  struct pollfd in = {0, POLLIN, 0};
  int ready;
  while ((ready = poll(&in, 1, ms)) < 0 && errno == EINTR) {
  }
  return ready > 0;
}

struct LineEditor::Impl {
  Utf8Characters utf8;  // before the editor is made, which reads the locale
  EditLine* el = nullptr;
  History* history = nullptr;
  std::string prompt;
  std::vector<std::string> words;
  std::string historyFile;
  bool interrupted = false;
  Escape escape = Escape::Prefix;
  bool escaped = false;  // the line was ended by a lone Esc
  mbstate_t decoding{};

  // The editor's characters, read a byte at a time from standard input
  // and decoded; a lone Esc, where it interrupts, reads as Ctrl-C.
  static int readCharacter(EditLine* el, wchar_t* c) { return of(el).nextCharacter(c); }
  int nextCharacter(wchar_t* c) {
    while (true) {
      unsigned char byte;
      ssize_t got = ::read(0, &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return got == 0 ? 0 : -1;
      if (byte == 0x1b && escape == Escape::Interrupts && !byteWithin(kEscapeWaitMs)) {
        escaped = true;
        *c = 0x03;  // bound to the interrupt
        return 1;
      }
      wchar_t decoded;
      size_t n = std::mbrtowc(&decoded, reinterpret_cast<const char*>(&byte), 1, &decoding);
      if (n == static_cast<size_t>(-2)) continue;  // more bytes of the character to come
      if (n == static_cast<size_t>(-1)) {          // no UTF-8: the byte is dropped
        decoding = mbstate_t{};
        continue;
      }
      *c = n == 0 ? L'\0' : decoded;
      return 1;
    }
  }

  static Impl& of(EditLine* el) {
    void* data = nullptr;
    el_get(el, EL_CLIENTDATA, &data);
    return *static_cast<Impl*>(data);
  }
  static char* promptOf(EditLine* el) { return of(el).prompt.data(); }
  static unsigned char onInterrupt(EditLine* el, int) {
    of(el).interrupted = true;
    return CC_NEWLINE;
  }
  static unsigned char onTab(EditLine* el, int) { return of(el).complete(); }

  unsigned char complete() {
    const LineInfo* info = el_line(el);
    const char* start = info->cursor;
    while (start > info->buffer && start[-1] != ' ' && start[-1] != '\t') --start;
    std::string typed(start, info->cursor);
    std::vector<std::string> matches;
    for (const std::string& w : words)
      if (begins(w, typed)) matches.push_back(w);
    if (matches.empty()) return CC_ERROR;
    std::string common = matches.size() == 1 ? matches[0] + " " : commonStart(matches);
    size_t gained = common.size() - (common[0] == '"' && (typed.empty() || typed[0] != '"'));
    if (gained > typed.size()) {
      el_deletestr(el, static_cast<int>(typed.size()));
      el_insertstr(el, common.c_str());
      return CC_REFRESH;
    }
    std::fputs("\n", stderr);
    for (const std::string& w : matches) std::fprintf(stderr, "  %s\n", w.c_str());
    return CC_REDISPLAY;
  }
};

LineEditor::LineEditor(std::istream&) : impl_(std::make_unique<Impl>()) {
  Impl& i = *impl_;
  if (tcgetattr(0, &terminalAtStart) == 0) setInterruptCleanup(setTerminalBack);
  i.el = el_init("orvel-host", stdin, stderr, stderr);
  el_set(i.el, EL_CLIENTDATA, &i);
  el_set(i.el, EL_GETCFN, &Impl::readCharacter);
  el_set(i.el, EL_EDITOR, "emacs");
  // libedit's own signal handling would send a signal on to the whole
  // process group; the tool's handler sets the terminal back itself.
  el_set(i.el, EL_SIGNAL, 0);
  el_set(i.el, EL_PROMPT, &Impl::promptOf);
  // Ctrl-C is a key like any other: it ends the line being edited as
  // interrupted, and the tool goes on. Between two reads (while a command
  // runs, before a prompt is up) the terminal stays uncooked too, so that
  // Ctrl-C or Ctrl-D typed ahead waits for the next read instead of
  // stopping the tool or being lost; at the end it is set back as it was.
  el_set(i.el, EL_SETTY, "-d", "-isig", nullptr);
  el_set(i.el, EL_SETTY, "-x", "-isig", "-icanon", nullptr);
  el_set(i.el, EL_ADDFN, "orvel-interrupt", "drop the line: interrupted", &Impl::onInterrupt);
  el_set(i.el, EL_BIND, "^C", "orvel-interrupt", nullptr);
  el_set(i.el, EL_ADDFN, "orvel-complete", "complete the word", &Impl::onTab);
  el_set(i.el, EL_BIND, "^I", "orvel-complete", nullptr);
  i.history = history_init();
  HistEvent event;
  history(i.history, &event, H_SETSIZE, 1000);
  history(i.history, &event, H_SETUNIQUE, 1);
  el_set(i.el, EL_HIST, history, i.history);
  i.historyFile = historyPath();
  if (!i.historyFile.empty()) history(i.history, &event, H_LOAD, i.historyFile.c_str());
  el_source(i.el, nullptr);  // the user's own ~/.editrc
}

LineEditor::~LineEditor() {
  setInterruptCleanup(nullptr);
  el_end(impl_->el);
  history_end(impl_->history);
}

bool LineEditor::catchesInterrupt() { return true; }

Typed LineEditor::read(const std::string& prompt, std::string* line, Escape escape) {
  Impl& i = *impl_;
  i.prompt = prompt;
  i.interrupted = false;
  i.escape = escape;
  i.escaped = false;
  int count = 0;
  const char* got = el_gets(i.el, &count);
  i.words.clear();
  if (got != nullptr && count > 0) line->assign(got, static_cast<size_t>(count));
  else line->clear();
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  if (i.interrupted) {
    std::fputs(i.escaped ? "^[\n" : "^C\n", stderr);
    return Typed::Interrupted;
  }
  if (got == nullptr || count <= 0) {
    std::fputs("\n", stderr);  // what follows starts on a line of its own
    return Typed::End;
  }
  if (line->size() > kMaxScriptLine) return Typed::TooLong;
  return Typed::Line;
}

void LineEditor::offerWords(std::vector<std::string> words) { impl_->words = std::move(words); }

void LineEditor::remember(const std::string& line) {
  Impl& i = *impl_;
  if (line.find_first_not_of(" \t") == std::string::npos) return;
  HistEvent event;
  history(i.history, &event, H_ENTER, line.c_str());
  if (i.historyFile.empty()) return;
  makeFolders(i.historyFile);
  history(i.history, &event, H_SAVE, i.historyFile.c_str());
}

#else

struct LineEditor::Impl {
  explicit Impl(std::istream& in) : lines(in) {}
  ScriptLines lines;
};

LineEditor::LineEditor(std::istream& fallback) : impl_(std::make_unique<Impl>(fallback)) {}
LineEditor::~LineEditor() = default;

bool LineEditor::catchesInterrupt() { return false; }

Typed LineEditor::read(const std::string& prompt, std::string* line, Escape) {
  std::cout.flush();
  std::cerr << prompt << std::flush;
  switch (impl_->lines.next(line)) {
    case LineRead::Line:
      return Typed::Line;
    case LineRead::TooLong:
      return Typed::TooLong;
    case LineRead::End:
      break;
  }
  std::cerr << "\n";
  return Typed::End;
}

void LineEditor::offerWords(std::vector<std::string>) {}
void LineEditor::remember(const std::string&) {}

#endif

}  // namespace standin::cli
