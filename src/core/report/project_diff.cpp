/*
 * Compares two bank files or two project folders and renders what it finds as text or as a tree.
 * Decoded nodes are walked in pairs by Diff_Nodes, which picks a way of matching by the kinds of
 * the two sides and calls itself for what they share. For bank files the walk starts from the
 * parts that image::Find_Differing_Parts hands to BankPartsDiff, so equal parts need no walk. The
 * place of a value travels down as a chain of PathPart and becomes text when a difference is
 * reported. Diff_Projects adds the values of the project files, and both renderers work from the
 * finished DiffResult.
 */
#include "core/report/project_diff.h"

#include <algorithm>

#include "core/base/number_text.h"
#include "core/image/bank_dump.h"
#include "core/report/project_content.h"

namespace qm::report {
namespace {

using json::DumpNode;

// Where a value stands, built into text only when the value differs: a chain of member
// names and item keys up from a root text ("bank.bin:" or "").
struct PathPart {
  // Parts point to their parent and view names they do not own. They live on the stack of the
  // functions that walk down, so a part must not be kept after the call that was given it.
  const PathPart* parent = nullptr;
  std::string_view root;
  std::string_view member;            // a member's name, or
  std::optional<std::uint64_t> item;  // an array item's key or position

  std::string Text() const {
    std::string path;
    path.reserve(64);  // the longest paths of the bank files, in one allocation
    Append_To(path);
    return path;
  }

  // Writes the parents first, so the path comes out from the root down. A part without a parent
  // gives its root text alone; its member and item are not looked at.
  void Append_To(std::string& path) const {
    if (parent == nullptr) {
      path += root;
      return;
    }
    parent->Append_To(path);
    if (item) {
      path += '[';
      path += text::Whole_Text(*item);
      path += ']';
    } else {
      // No dot at the very start or after the colon of a file name: root "" with member "size"
      // gives "size", root "bank.bin:" gives "bank.bin:size", and a member below that gets a dot
      // before it.
      if (!path.empty() && path.back() != ':') path += '.';
      path += member;
    }
  }
};

// The path is made into text here, so a comparison that finds nothing builds no path strings.
void Report(std::vector<Difference>& out, const PathPart& path, std::optional<std::string> before,
            std::optional<std::string> after) {
  out.emplace_back(path.Text(), std::move(before), std::move(after));
}

// A null node means the side does not have the value. That gives no text at all, which the
// renderers tell apart from a value whose text is empty.
std::optional<std::string> Inline_Of(const DumpNode* node) {
  return node ? std::optional(json::Render_Inline(*node)) : std::nullopt;
}

// The key of an array item that names what it describes, when it has one.
const std::string* Item_Key(const DumpNode& item) {
  // Only the first member counts, so an "entry" further back does not make an item keyed. The
  // returned pointer leads into the item and is good for as long as the tree is.
  if (item.kind() != DumpNode::Kind::Object || item.members().empty()) return nullptr;
  const auto& [name, value] = item.members().front();
  if (name != "entry" && name != "channel_code") return nullptr;
  return &value.scalar();
}

// True for an empty array too, so an empty flag list against a filled one is still compared as one
// value.
bool All_Scalars(const DumpNode& array) {
  for (const DumpNode& item : array.items()) {
    if (item.kind() == DumpNode::Kind::Object || item.kind() == DumpNode::Kind::Array) return false;
  }
  return true;
}

// True for an empty array as well: a table that is empty on one side is matched by key, and each
// entry of the other side is reported as present there alone.
bool Keyed(const DumpNode& array) {
  for (const DumpNode& item : array.items()) {
    if (!Item_Key(item)) return false;
  }
  return true;
}

// Declared ahead because the functions for arrays and objects call it for each matched pair, and
// it calls them.
void Diff_Nodes(const DumpNode& a, const DumpNode& b, const PathPart& path, std::vector<Difference>& out);

using KeyedItem = std::pair<std::uint64_t, const DumpNode*>;

// The items of a keyed array ordered by key, its decimal number, so that the report
// follows the tables; of items with one key the last stands for them all.
std::vector<KeyedItem> By_Key(const DumpNode& array) {
  std::vector<KeyedItem> items;
  items.reserve(array.items().size());
  // Every item must have a key, which Keyed has established, and the key must be a decimal number,
  // as std::stoull throws on other text. Compared as numbers, 9 comes before 10; as texts it would
  // come after.
  for (const DumpNode& item : array.items()) items.emplace_back(std::stoull(*Item_Key(item)), &item);
  // Stable, so items with one key stay in the order of the array; the next step relies on it to
  // find the last of them.
  std::stable_sort(items.begin(), items.end(), [](const KeyedItem& x, const KeyedItem& y) { return x.first < y.first; });
  // Run backwards, std::unique keeps the last item of each key and gathers the kept ones at the
  // end of the vector. Keys 1, 2, 2, 5 leave 1, 2, 5 in the last three places, the 2 being the
  // later one, and the erase drops the one place before them.
  const auto last_of_each = std::unique(items.rbegin(), items.rend(),
                                        [](const KeyedItem& x, const KeyedItem& y) { return x.first == y.first; });
  items.erase(items.begin(), last_of_each.base());
  return items;
}

// Merges the two ordered lists. With keys 1 and 3 against 1 and 2, the first round takes 1 from
// both sides, the second takes 2 from the second side alone, the third takes 3 from the first side
// alone.
void Diff_Keyed_Arrays(const DumpNode& a, const DumpNode& b, const PathPart& path, std::vector<Difference>& out) {
  const std::vector<KeyedItem> first = By_Key(a), second = By_Key(b);
  for (auto i = first.begin(), j = second.begin(); i != first.end() || j != second.end();) {
    // The end tests come before the keys are read. The loop runs while at least one side has items
    // left, so at least one of the two flags is set and each round moves on.
    const bool from_first = j == second.end() || (i != first.end() && i->first <= j->first);
    const bool from_second = i == first.end() || (j != second.end() && j->first <= i->first);
    // Taken before the iterators advance below; when both sides take part their keys are equal, so
    // either would do.
    const PathPart item_path{&path, {}, {}, from_first ? i->first : j->first};
    const DumpNode* mine = from_first ? (i++)->second : nullptr;
    const DumpNode* theirs = from_second ? (j++)->second : nullptr;
    if (mine && theirs) {
      Diff_Nodes(*mine, *theirs, item_path, out);
    } else {
      Report(out, item_path, Inline_Of(mine), Inline_Of(theirs));
    }
  }
}

void Diff_Positional_Arrays(const DumpNode& a, const DumpNode& b, const PathPart& path,
                            std::vector<Difference>& out) {
  // Counts to the longer side. With 2 items against 3, positions 0 and 1 are compared and position
  // 2 is reported as held by the second side alone.
  const std::size_t count = std::max(a.items().size(), b.items().size());
  for (std::size_t i = 0; i < count; ++i) {
    const PathPart item_path{&path, {}, {}, i};
    const DumpNode* first = i < a.items().size() ? &a.items()[i] : nullptr;
    const DumpNode* second = i < b.items().size() ? &b.items()[i] : nullptr;
    if (first && second) {
      Diff_Nodes(*first, *second, item_path, out);
    } else {
      Report(out, item_path, Inline_Of(first), Inline_Of(second));
    }
  }
}

void Diff_Objects(const DumpNode& a, const DumpNode& b, const PathPart& path, std::vector<Difference>& out) {
  // The first side sets the order. A member both sides hold is compared in depth, one the second
  // side lacks is reported with its whole text.
  for (const auto& [name, value] : a.members()) {
    const PathPart member_path{&path, {}, name, std::nullopt};
    if (const DumpNode* other = b.Find(name)) {
      Diff_Nodes(value, *other, member_path, out);
    } else {
      Report(out, member_path, json::Render_Inline(value), std::nullopt);
    }
  }
  // The second pass looks for names the first side lacks; shared ones were dealt with above and
  // would be reported twice.
  for (const auto& [name, value] : b.members()) {
    if (a.Find(name) == nullptr) Report(out, {&path, {}, name, std::nullopt}, std::nullopt, json::Render_Inline(value));
  }
}

bool Is_Scalar(const DumpNode& node) {
  return node.kind() != DumpNode::Kind::Object && node.kind() != DumpNode::Kind::Array;
}

void Diff_Nodes(const DumpNode& a, const DumpNode& b, const PathPart& path, std::vector<Difference>& out) {
  if (a.kind() == DumpNode::Kind::Object && b.kind() == DumpNode::Kind::Object) {
    Diff_Objects(a, b, path, out);
  } else if (a.kind() == DumpNode::Kind::Array && b.kind() == DumpNode::Kind::Array &&
             !(All_Scalars(a) && All_Scalars(b))) {
    // Both sides must be keyed. If one holds a single item without a key, the two arrays are
    // matched by position instead.
    if (Keyed(a) && Keyed(b)) {
      Diff_Keyed_Arrays(a, b, path, out);
    } else {
      Diff_Positional_Arrays(a, b, path, out);
    }
  } else if (Is_Scalar(a) && a.kind() == b.kind()) {
    // A scalar renders as its text, so equal texts need no rendering.
    if (a.scalar() != b.scalar()) Report(out, path, a.scalar(), b.scalar());
  } else if (a.kind() != b.kind() || json::Render_Inline(a) != json::Render_Inline(b)) {
    // Reached with two arrays of scalars, compared as one text, or with two different kinds.
    // Different kinds are reported even if both sides render alike.
    Report(out, path, json::Render_Inline(a), json::Render_Inline(b));
  }
}

std::optional<std::string> Entry_Text(const image::EntryValues* values) {
  return values ? std::optional(json::Render_Inline(image::Entry_Node(*values))) : std::nullopt;
}

// The values of an entry that both sides hold, compared as decoded: only those that
// differ are made into nodes, and those are compared as the entries' nodes would be.
// The order is that of a comparison of the two entries' objects: the first side's
// values, then those only the second side has.
void Diff_Entry_Values(const image::EntryValues& a, const image::EntryValues& b, const PathPart& path,
                       std::vector<Difference>& out) {
  using Form = image::EntryValue::Form;
  // Remembers whether the second pass has anything to find, so that the usual case goes through
  // the values once.
  bool only_second_has_some = false;
  // Both sides are indexed alike, so they must be values of the same table, where an index means
  // the same value on either side.
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].form == Form::None) {
      only_second_has_some = only_second_has_some || b[i].form != Form::None;
      continue;
    }
    // Compared in decoded form first, since making nodes for every value of an entry would be the
    // costly part.
    if (a[i].Same_As(b[i])) continue;
    const PathPart value_path{&path, {}, a[i].name, std::nullopt};
    if (b[i].form == Form::None) {
      Report(out, value_path, json::Render_Inline(image::Value_Node(a[i])), std::nullopt);
    } else {
      // Goes through Diff_Nodes and not straight to Report, so that a value with parts of its own
      // is reported part by part.
      Diff_Nodes(image::Value_Node(a[i]), image::Value_Node(b[i]), value_path, out);
    }
  }
  for (std::size_t i = 0; only_second_has_some && i < b.size(); ++i) {
    if (b[i].form != Form::None && a[i].form == Form::None) {
      Report(out, {&path, {}, b[i].name, std::nullopt}, std::nullopt, json::Render_Inline(image::Value_Node(b[i])));
    }
  }
}

// The differences of two bank files as a comparison of their whole descriptions finds
// them, from the parts whose bytes differ: a member by its two descriptions, an entry
// both hold by its decoded values, an entry one side holds by its whole text.
class BankPartsDiff final : public image::DifferingParts {
 public:
  // The prefix is held as a view, so the text behind it must outlive this object.
  BankPartsDiff(std::string_view prefix, std::vector<Difference>& out)
      : root_{nullptr, prefix, {}, std::nullopt}, out_(out) {}

  void Member(std::string_view name, const DumpNode& a, const DumpNode& b) override {
    Diff_Nodes(a, b, {&root_, {}, name, std::nullopt}, out_);
  }

  void Entry(std::string_view table, std::size_t key, const image::EntryValues* a,
             const image::EntryValues* b) override {
    // The two parts chain to root_, so with root "bank.bin:", table "rules" and key 4 the path
    // reads "bank.bin:rules[4]".
    const PathPart table_path{&root_, {}, table, std::nullopt};
    const PathPart entry_path{&table_path, {}, {}, key};
    if (a && b) {
      Diff_Entry_Values(*a, *b, entry_path, out_);
    } else {
      // One side is null here. Its text stays absent, and the entry is shown whole on the side
      // that holds it.
      Report(out_, entry_path, Entry_Text(a), Entry_Text(b));
    }
  }

 private:
  PathPart root_;
  std::vector<Difference>& out_;
};

// Used for a lone pair of files and for each bank of two projects. The summaries are added even
// when nothing differs, so the checksums are always listed.
void Diff_Bank_Pair(const std::string& name, std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                    std::string_view prefix, DiffResult& result) {
  // Both sides have a known size here, so the parts are found.
  BankPartsDiff diff(prefix, result.image);
  image::Find_Differing_Parts(a, b, diff);
  result.checksums.push_back({image::Summarise_Bank_File(name, a), image::Summarise_Bank_File(name, b)});
}

// Marks a missing side, so that it does not look like an empty text.
std::string Side_Text(const std::optional<std::string>& side) { return side ? *side : "(none)"; }

void Render_Part(const char* heading, const std::vector<Difference>& differences, std::string& out) {
  out += heading;
  out += differences.empty() ? ": equal\n" : ": " + text::Whole_Text(differences.size()) + " differences\n";
  for (const Difference& d : differences) out += "  " + d.path + ": " + Side_Text(d.before) + " -> " + Side_Text(d.after) + "\n";
}

std::string Block_Checksum_Text(const image::BankFileSummary& summary) {
  return summary.block_checksum ? text::Whole_Text(*summary.block_checksum) : "-";
}

DumpNode Differences_Tree(const std::vector<Difference>& differences) {
  DumpNode part = DumpNode::Object();
  part.Add("equal", DumpNode::Bool(differences.empty()));
  DumpNode list = DumpNode::Array();
  for (const Difference& d : differences) {
    DumpNode item = DumpNode::Object();
    item.Add("path", DumpNode::Text(d.path));
    // A side that does not have the value gets no member at all, rather than an empty text.
    if (d.before) item.Add("before", DumpNode::Text(*d.before));
    if (d.after) item.Add("after", DumpNode::Text(*d.after));
    list.Push(std::move(item));
  }
  part.Add("differences", std::move(list));
  return part;
}

}  // namespace

// The root part views `path`, which the caller keeps alive for the whole walk.
void Diff_Trees(const DumpNode& a, const DumpNode& b, const std::string& path, std::vector<Difference>& out) {
  Diff_Nodes(a, b, PathPart{nullptr, path, {}, std::nullopt}, out);
}

Result<DiffResult> Diff_Bank_Files(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  const std::optional<image::BankDescription> first = image::Describe_Bank_File(a);
  const std::optional<image::BankDescription> second = image::Describe_Bank_File(b);
  // Names the size of the side that could not be described, the first one if neither could.
  if (!first || !second) return Status::Failed("not a bank file: " + text::Whole_Text((first ? b : a).size()) + " bytes");
  if (a.size() != b.size()) {
    return Status::Failed("bank files of different kinds: " + text::Whole_Text(a.size()) + " and " +
                          text::Whole_Text(b.size()) + " bytes");
  }
  DiffResult result;
  // Past the size check both sides are of one kind, so the name in the first description serves
  // for both. The empty prefix leaves the paths without a file name.
  Diff_Bank_Pair(first->tree.Find("file")->scalar(), a, b, "", result);
  return result;
}

Result<DiffResult> Diff_Projects(const std::filesystem::path& a, const std::filesystem::path& b) {
  const Result<ProjectContent> first = Load_Project(a);
  if (!first) return first.status();
  const Result<ProjectContent> second = Load_Project(b);
  if (!second) return second.status();
  DiffResult result;
  result.of_projects = true;

  // Pointers to members let one loop take the same bank from both projects.
  const std::pair<const char*, std::vector<std::uint8_t> image::BankImages::*> kBanks[] = {
      {image::kBankFileName, &image::BankImages::Bank},
      {image::kEsp32_1FileName, &image::BankImages::Esp32_1},
      {image::kEsp32_2FileName, &image::BankImages::Esp32_2}};
  // Each file's paths start with its name: "bank.bin:dali2_rules[3].event".
  for (const auto& [name, bank] : kBanks) {
    // The prefix is a temporary string that lives until this call returns, which is as long as the
    // views of it are used.
    Diff_Bank_Pair(name, first->images.*bank, second->images.*bank, std::string(name) + ":", result);
  }

  std::vector<FileValueChange> changes = Changed_File_Values(*first, *second);
  result.files.reserve(changes.size());
  for (FileValueChange& change : changes) {
    // Both texts are always set here, so a file difference never shows a missing side; a cleared
    // value shows as empty text.
    result.files.push_back({std::move(change.path), std::move(change.before), std::move(change.after)});
  }
  return result;
}

std::string Render_Diff_Text(const DiffResult& result) {
  std::string out;
  Render_Part("image", result.image, out);
  // Left out for two bank files, where "equal" would claim something about project files that were
  // not compared.
  if (result.of_projects) Render_Part("project files", result.files, out);
  out += "checksums:\n";
  for (const auto& [a, b] : result.checksums) {
    // The verdict at the end compares the whole summaries, so "(differ)" can rest on one figure
    // alone.
    out += "  " + a.name + ": size " + text::Whole_Text(a.size) + " -> " + text::Whole_Text(b.size) + ", crc32 " +
           a.crc32 + " -> " + b.crc32 + ", block checksum " + Block_Checksum_Text(a) + " -> " +
           Block_Checksum_Text(b) + (a == b ? " (same)" : " (differ)") + "\n";
  }
  return out;
}

DumpNode Diff_As_Tree(const DiffResult& result) {
  DumpNode root = DumpNode::Object();
  root.Add("equal", DumpNode::Bool(result.Equal())).Add("image", Differences_Tree(result.image));
  if (result.of_projects) root.Add("files", Differences_Tree(result.files));
  DumpNode checksums = DumpNode::Array();
  for (const auto& pair : result.checksums) {
    DumpNode file = DumpNode::Object();
    file.Add("file", DumpNode::Text(pair[0].name));
    for (std::size_t side = 0; side < 2; ++side) {
      DumpNode node = DumpNode::Object();
      node.Add("size", DumpNode::Number(std::uint64_t{pair[side].size})).Add("crc32", DumpNode::Text(pair[side].crc32));
      // Left out for a bank without a block checksum, where the text form shows "-".
      if (pair[side].block_checksum) node.Add("block_checksum", DumpNode::Number(std::uint64_t{*pair[side].block_checksum}));
      file.Add(side == 0 ? "a" : "b", std::move(node));
    }
    file.Add("same", DumpNode::Bool(pair[0] == pair[1]));
    checksums.Push(std::move(file));
  }
  root.Add("checksums", std::move(checksums));
  return root;
}

}  // namespace qm::report
