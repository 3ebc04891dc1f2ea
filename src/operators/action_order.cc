/*
 * Simulates the actions of one rule in order, tracking which sentence stands in each of the two
 * places of the matched pair, and notes each action that lands on something its words do not name.
 * check_action_order runs one Walk, whose run() turns each word into its kind and hands it to
 * move_up, exchange or remove. These first judge the action against anchor_ and partner_, then
 * update the places for the next action. described and fix word the notes. has_effective_action
 * keeps no such state and looks at the words alone.
 */
#include "operators/action_order.h"

#include <optional>
#include <utility>

#include "operators/vocabulary.h"

namespace tessela {

namespace {

// kOther is one value for every sentence outside the pair; which one is meant can only be told
// from Place::below and Place::cause.
enum class Holder { kFirst, kSecond, kOther };

// One of the two places of the pair, the anchor's or the partner's, and the
// sentence it holds now. A sentence outside the pair came there when the
// action `cause` moved the scan on past the sentence it stands below.
struct Place {
  Holder holds = Holder::kFirst;
  // Meaningful, like the two cause fields, only while holds is kOther. It is what the place held
  // just before, so kOther here too means that the place was handed on more than once.
  Holder below = Holder::kFirst;
  size_t cause = 0;
  ActionKind cause_kind = ActionKind::kMoveUp;
};

class Walk {
 public:
  Walk(const OperatorRule& rule, std::span<const long> lines) : rule_(rule), lines_(lines) {}

  std::vector<ActionNote> run() {
    for (size_t a = 0; a < rule_.actions.size(); ++a) {
      // A word that is no action is skipped, but a still counts it, so the indexes into targets
      // and lines stay those of the rule's lists.
      std::optional<ActionKind> kind = meaning_of(rule_.actions[a], kActionWords);
      if (!kind) continue;
      switch (*kind) {
        case ActionKind::kMoveUp: move_up(a); break;
        case ActionKind::kExchange: exchange(a); break;
        case ActionKind::kRemove: remove(a); break;
      }
    }
    return std::move(notes_);
  }

 private:
  std::string of_line(size_t a) const {
    return a < lines_.size() && lines_[a] > 0 ? " of line " + std::to_string(lines_[a]) : "";
  }

  // Callers rule out kOther first, which would read as sentence 2 here.
  static std::string sentence(Holder h) {
    return h == Holder::kFirst ? "sentence 1" : "sentence 2";
  }

  std::string described(const Place& p) const {
    if (p.holds != Holder::kOther) return sentence(p.holds);
    const std::string what = p.cause_kind == ActionKind::kMoveUp ? "SOBE" : "SOME";
    if (p.below == Holder::kOther) {
      return "a sentence outside the pair, where the " + what + of_line(p.cause) + " left the scan";
    }
    const std::string base = "the sentence just below " + sentence(p.below);
    if (p.cause_kind == ActionKind::kMoveUp) {
      return base + " once the SOBE" + of_line(p.cause) + " has moved it up";
    }
    return base + ", which the SOME" + of_line(p.cause) + " removed";
  }

  // The order or the words that do what was probably meant, for an action
  // of kind `now` that meets a place an earlier action of kind `cause`
  // handed to another sentence.
  static std::string fix(ActionKind now, ActionKind cause) {
    // Only SOBE and SOME put kOther into a place, and a TROCA carries the cause along, so a cause
    // that is not kMoveUp is a SOME.
    const bool after_sobe = cause == ActionKind::kMoveUp;
    switch (now) {
      case ActionKind::kMoveUp:
        return after_sobe ? "; one SOBE moves sentence 2 up: drop this one"
                          : "; a removed sentence leaves the summary wherever it stands: drop "
                            "this SOBE";
      case ActionKind::kExchange:
        return after_sobe ? "; write the TROCA before the SOBE: sentence 2 then takes sentence "
                            "1's place and sentence 1 comes up just below it"
                          : "; write the TROCA before the SOME, whose target then still names "
                            "the sentence it named";
      case ActionKind::kRemove:
        return after_sobe ? "; write the SOME without the SOBE: a removed sentence leaves the "
                            "summary wherever it stands"
                          : "; one SOME removes one sentence: drop this one";
    }
    return "";
  }

  void note(size_t a, Severity severity, std::string text) {
    notes_.push_back({a, severity, std::move(text)});
  }

  void move_up(size_t a) {
    // Sentence 1 is the partner only after a TROCA. The SOBE still moves a sentence of the pair
    // then, so this is a warning, not an error.
    if (partner_.holds == Holder::kFirst) {
      note(a, Severity::kWarning,
           "this SOBE moves up sentence 1, which the TROCA" + of_line(last_exchange_) +
               " put in sentence 2's place: sentence 2 takes sentence 1's place and sentence 1 "
               "comes up just below it; for sentence 2 to come up just below sentence 1 "
               "instead, write the SOBE without the TROCA");
    } else if (partner_.holds == Holder::kOther) {
      note(a, Severity::kError,
           "this SOBE moves up " + described(partner_) + ", not sentence 2" +
               fix(ActionKind::kMoveUp, partner_.cause_kind));
    }
    // The anchor stays. For SOBE then SOME 2, partner_ becomes kOther below kSecond here, so the
    // SOME is told that it removes the sentence just below sentence 2.
    partner_ = Place{Holder::kOther, partner_.holds, a, ActionKind::kMoveUp};
  }

  void exchange(size_t a) {
    if (anchor_.holds == Holder::kOther || partner_.holds == Holder::kOther) {
      const Place& odd = anchor_.holds == Holder::kOther ? anchor_ : partner_;
      note(a, Severity::kError,
           "this TROCA exchanges " + described(anchor_) + " with " + described(partner_) +
               ", not sentence 1 with sentence 2" + fix(ActionKind::kExchange, odd.cause_kind));
    } else if (anchor_.holds == Holder::kSecond) {
      note(a, Severity::kWarning,
           "this TROCA puts the two sentences back in their places, undoing the TROCA" +
               of_line(last_exchange_) + "; write one TROCA, or none");
    }
    // Swaps whole Places, so that below and cause go with the sentence they explain. This is done
    // after a note too, since later actions start from the exchanged places.
    std::swap(anchor_, partner_);
    exchanged_ = true;
    last_exchange_ = a;
  }

  void remove(size_t a) {
    if (a >= rule_.targets.size()) return;
    std::optional<Target> target = meaning_of(rule_.targets[a], kTargetWords);
    if (!target) return;
    if (*target == Target::kNeither) {
      note(a, Severity::kError,
           "SOME with the target None removes nothing (None is the target of SOBE and TROCA, "
           "which read none); write 1 to remove sentence 1, the higher, or 2 to remove "
           "sentence 2");
      return;
    }
    const Holder named = *target == Target::kFirst ? Holder::kFirst : Holder::kSecond;
    const std::string word = "this SOME " + std::string(word_for(*target, kTargetWords));
    // After a TROCA, "1" names the partner's place and "2" the anchor's.
    Place& place = (*target == Target::kFirst) != exchanged_ ? anchor_ : partner_;
    if (place.holds == Holder::kOther) {
      note(a, Severity::kError,
           word + " removes " + described(place) + ", not " + sentence(named) +
               fix(ActionKind::kRemove, place.cause_kind));
    } else if (place.holds != named) {
      // Reached only after an even number of TROCAs: exchanged_ stays true while the sentences are
      // back. With TROCA, TROCA, SOME 1 the target picks partner_, which holds sentence 2 again.
      note(a, Severity::kError,
           word + " removes " + sentence(place.holds) + ", not " + sentence(named) +
               ": after a TROCA the targets of SOME follow the sentences, and the TROCA" +
               of_line(last_exchange_) + " has put the sentences back; keep one TROCA");
    }
    place = Place{Holder::kOther, place.holds, a, ActionKind::kRemove};
  }

  const OperatorRule& rule_;
  std::span<const long> lines_;
  Place anchor_{Holder::kFirst};
  Place partner_{Holder::kSecond};
  bool exchanged_ = false;
  // Read only where a TROCA has surely run, so the initial 0 is never taken for action 0.
  size_t last_exchange_ = 0;
  std::vector<ActionNote> notes_;
};

}  // namespace

std::vector<ActionNote> check_action_order(const OperatorRule& rule, std::span<const long> lines) {
  return Walk(rule, lines).run();
}

bool has_effective_action(const OperatorRule& rule) {
  for (size_t a = 0; a < rule.actions.size(); ++a) {
    std::optional<ActionKind> kind = meaning_of(rule.actions[a], kActionWords);
    if (!kind) continue;
    if (*kind != ActionKind::kRemove) return true;
    // An unknown target gives an empty optional, which also compares unequal to kNeither;
    // has_value() is what keeps it out.
    if (a < rule.targets.size() && meaning_of(rule.targets[a], kTargetWords) != Target::kNeither &&
        meaning_of(rule.targets[a], kTargetWords).has_value()) {
      return true;
    }
  }
  return false;
}

}  // namespace tessela
