/*
 * Puts one case to qvn-check and to the model and returns the first place where they part, as text
 * that is empty when they agree. compare turns the options into arguments and the listing into the
 * engine's input, asks the model the same question, and hands both results to difference. That
 * looks at the status first, then walks the JSON documents or scans the plain text. shrunk calls
 * compare again on ever smaller listings, and describe prints what is left through the same
 * arguments and listing_text that the run used.
 */
#include "tests/model/model_compare.h"

#include <nlohmann/json.hpp>

#include "tests/model/model_frames.h"
#include "tests/model/model_run.h"

namespace qvn::model {
namespace {

using nlohmann::json;

// The word is picked by the enumerator's value, so kWords has to keep the order of Rule.
const char* rule_word(Rule rule) {
  constexpr const char* kWords[] = {"leading", "trailing", "position", "frame"};
  return kWords[static_cast<int>(rule)];
}

// Walks both documents together, depth first, and stops at the first difference. The path grows on
// the way down, as in $.folders[0].count, so the message names the exact field.
std::string json_difference(const json& engine, const json& model, const std::string& path) {
  const auto show = [&](const char* what) {
    return path + ": " + what + ": engine " + engine.dump() + ", model " + model.dump();
  };
  // Numbers come before the type check because the library gives signed, unsigned and floating
  // numbers different types. A parsed 3 is unsigned while a 3 from a signed integer is not, yet
  // they are equal.
  if (engine.is_number() && model.is_number()) {
    return engine == model ? std::string() : show("numbers differ");
  }
  if (engine.type() != model.type()) return show("types differ");
  if (engine.is_object()) {
    for (const auto& [key, value] : model.items()) {
      if (!engine.contains(key)) return show(("no key " + key).c_str());
      std::string d =
          json_difference(engine.at(key), value, std::string(path).append(".").append(key));
      if (!d.empty()) return d;
    }
    // The loop above covers the keys both sides hold, so here only the names need checking.
    for (const auto& [key, value] : engine.items()) {
      if (!model.contains(key)) return show(("extra key " + key).c_str());
    }
    return {};
  }
  if (engine.is_array()) {
    for (std::size_t i = 0; i < engine.size() && i < model.size(); ++i) {
      std::string d = json_difference(
          engine[i], model[i], std::string(path).append("[").append(std::to_string(i)).append("]"));
      if (!d.empty()) return d;
    }
    return engine.size() == model.size() ? std::string() : show("lengths differ");
  }
  return engine == model ? std::string() : show("values differ");
}

// A document with its expected frames as the set they denote, so that other spans for the same
// frames read alike.
json with_frames_as_set(json doc) {
  if (!doc.is_object() || !doc.contains("expected") || !doc["expected"].is_object() ||
      !doc["expected"].contains("frames")) {
    return doc;
  }
  json& frames = doc["expected"]["frames"];
  std::vector<FrameItem> spans;
  for (const json& span : frames.is_array() ? frames : json::array()) {
    const auto whole = [&](const char* key) {
      return span.is_object() && span.contains(key) && span[key].is_number_integer();
    };
    // A span without whole numbers leaves the document as it came, so the plain comparison shows
    // the malformed value itself.
    if (!whole("first") || !whole("last") || !whole("step")) return doc;
    spans.push_back(FrameItem{span["first"], span["last"], span["step"]});
  }
  // The spans 1-5 by 2, and 1-3 by 2 followed by 5 alone, both become [1,3,5] and so compare
  // equal. The bound keeps a huge span from being written out.
  const auto set = frames_of_spans(spans, static_cast<std::size_t>(kLineBound));
  frames = set ? json(*set) : json("spans not ascending by a positive step, or too many");
  return doc;
}

std::string line_at(const std::string& text, std::size_t offset) {
  // The search starts one before the offset, so a newline belongs to the line it ends: in "a\nbc",
  // offset 1 gives "a" and offset 2 gives "bc". Offset 0 has nothing before it and is handled
  // apart.
  const std::size_t begin = text.rfind('\n', offset == 0 ? 0 : offset - 1);
  const std::size_t from = begin == std::string::npos || offset == 0 ? 0 : begin + 1;
  const std::size_t end = text.find('\n', offset);
  return text.substr(from, (end == std::string::npos ? text.size() : end) - from);
}

}  // namespace

// Leaves out o.pattern and o.headed: a pattern has to come in through the operands, and headed
// goes to the model alone.
std::vector<std::string> arguments(const Options& o, const std::vector<std::string>& operands) {
  std::vector<std::string> args = {"--rule", rule_word(o.rule)};
  if (o.rule == Rule::position) args.insert(args.end(), {"--from", o.from, "--to", o.to});
  const std::pair<bool, const char*> flags[] = {{o.sequences, "--sequences"},
                                                {o.duplicates, "--duplicates"},
                                                {o.ranges, "--ranges"},
                                                {o.json, "--json"}};
  for (const auto& [on, flag] : flags) {
    if (on) args.emplace_back(flag);
  }
  // Joined with "=", a negative bound such as --first=-5 stays one argument instead of a separate
  // word that starts with a dash.
  if (o.expected.first) args.push_back("--first=" + std::to_string(*o.expected.first));
  if (o.expected.last) args.push_back("--last=" + std::to_string(*o.expected.last));
  if (o.frames) args.push_back("--frames=" + *o.frames);
  if (o.frame_list) args.emplace_back("--frame-list");
  if (o.empty) args.emplace_back("--empty");
  if (o.names) args.insert(args.end(), {"--names", *o.names});
  args.insert(args.end(), operands.begin(), operands.end());
  return args;
}

std::string listing_text(const Case& c) {
  std::string text;
  for (const auto& [folder, name] : c.listing) {
    text += (folder.empty() ? "" : folder + "/") + name.utf8 + "\n";
  }
  return text;
}

std::string text_difference(const std::string& engine, const std::string& model) {
  if (engine == model) return {};
  std::size_t i = 0;
  while (i < engine.size() && i < model.size() && engine[i] == model[i]) ++i;
  return "text differs at byte " + std::to_string(i) + ": engine line \"" + line_at(engine, i) +
         "\", model line \"" + line_at(model, i) + "\"";
}

std::string difference(const EngineResult& engine, const Answer& model, bool json_output) {
  std::string d;
  if (engine.status != model.status) {
    d = "status: engine " + std::to_string(engine.status) + ", model " +
        std::to_string(model.status) + "\n";
  }
  // For a refusal the status and an empty output are what count; the wording of the error is not
  // compared.
  if (model.refused) {
    return engine.out.empty() ? d : d + "the engine wrote where it should refuse: " + engine.out;
  }
  if (json_output) {
    // With exceptions turned off, broken output comes back as a discarded value and is reported as
    // a difference instead of ending the test.
    const json parsed = json::parse(engine.out, nullptr, false);
    if (parsed.is_discarded()) return d + "the engine's document does not parse: " + engine.out;
    const std::string j =
        json_difference(with_frames_as_set(parsed), with_frames_as_set(model.document), "$");
    return j.empty() ? d : d + j;
  }
  const std::string t = text_difference(engine.out, model.text);
  return t.empty() ? d : d + t;
}

std::string compare(const Case& c, EngineRunner& engine) {
  Options o = c.options;
  o.names = "-";
  o.headed = true;
  const EngineResult e = engine.run(arguments(o, {}), listing_text(c));
  return difference(e, answer(listed_folders(c.listing), o), o.json);
}

Case shrunk(const Case& c, EngineRunner& engine) {
  Case best = c;
  if (compare(best, engine).empty()) return best;
  // Going from the back keeps the lower indexes valid after an erase. A smaller listing is kept if
  // it shows any difference, which need not be the one first seen.
  for (std::size_t i = best.listing.size(); i-- > 0;) {
    Case fewer = best;
    fewer.listing.erase(fewer.listing.begin() + static_cast<std::ptrdiff_t>(i));
    if (!compare(fewer, engine).empty()) best = std::move(fewer);
  }
  return best;
}

std::string describe(const Case& c) {
  Options o = c.options;
  o.names = "-";
  std::string out = "qvn-check";
  for (const std::string& a : arguments(o, {})) out += " '" + a + "'";
  // The quoted 'EOF' stops a shell from expanding a "$" in the listed names.
  out += " <<'EOF'\n" + listing_text(c) + "EOF\n";
  return out;
}

}  // namespace qvn::model
