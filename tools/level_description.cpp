/*
 * Turns the JSON of one level into a LevelDescription, or into messages that say what is wrong
 * with it. ReadLevelDescription loads the text and passes the parsed document to
 * ParseLevelDescription, which reads the level-wide settings and hands each road element to
 * ReadPiece. Both of these read through Reader objects, one per JSON object, which append to a
 * shared error list and mostly carry on, so one run can report many mistakes. Success is judged by
 * whether that list grew, and the rules about the road as a whole are checked only once its pieces
 * have been read without error.
 */
#include "tools/level_description.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace RidgelineTools {
namespace {

/// Reads the members of one JSON object, reporting wrong kinds, bad values and unknown members.
class Reader {
 public:
  // Keeps references to the JSON and to the error list, so both must outlive the reader. A value
  // that is not an object gives one error here; Get and Has then treat its members as absent, so
  // later reads do nothing.
  Reader(const nlohmann::json& obj, std::string where, std::vector<std::string>& errors)
      : obj_(obj), where_(std::move(where)), errors_(errors) {
    if (!obj_.is_object()) Fail("", "expected an object");
  }

  // Once false it stays false. It covers this reader's own failures, not those of readers made for
  // nested objects.
  bool ok() const { return ok_; }
  const std::string& where() const { return where_; }

  // With where_ "a.json: road[3]" and member "radius" the message starts "a.json: road[3]: radius:
  // ". An empty member blames the object itself.
  void Fail(const std::string& member, const std::string& what) {
    errors_.push_back(where_ + (member.empty() ? "" : (where_.empty() ? "" : ": ") + member) + ": " + what);
    ok_ = false;
  }

  /// Member `name` if present (and marks it as known).
  const nlohmann::json* Get(const char* name) {
    known_.push_back(name);
    if (!obj_.is_object()) return nullptr;
    auto it = obj_.find(name);
    return it == obj_.end() ? nullptr : &*it;
  }

  // Unlike Get, this does not mark the member as known, so one that is only tested here is still
  // reported by Finish.
  bool Has(const char* name) const { return obj_.is_object() && obj_.contains(name); }

  // An absent member is no error and leaves `out` at its default, so a caller that requires it
  // must test Has. The limits are inclusive and are tested on the double, before it is narrowed to
  // float.
  void Number(const char* name, float& out, float lo, float hi) {
    const nlohmann::json* v = Get(name);
    if (v == nullptr) return;
    if (!v->is_number()) return Fail(name, "expected a number");
    const double d = v->get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) {
      std::ostringstream s;
      s << "must be between " << lo << " and " << hi << ", found " << d;
      return Fail(name, s.str());
    }
    out = static_cast<float>(d);
  }
  // Leaves `out` empty for an absent member, so that later code can tell it from a written 0.
  void Optional(const char* name, std::optional<float>& out, float lo, float hi) {
    if (!Has(name)) {
      Get(name);
      return;
    }
    float v = 0.0f;
    Number(name, v, lo, hi);
    out = v;
  }
  // 3.0 is refused, because the JSON library stores it as floating point. Reading into a long long
  // lets the range test see values that do not fit an int.
  void Int(const char* name, int& out, int lo, int hi) {
    const nlohmann::json* v = Get(name);
    if (v == nullptr) return;
    if (!v->is_number_integer()) return Fail(name, "expected a whole number");
    const long long i = v->get<long long>();
    if (i < lo || i > hi)
      return Fail(name, "must be between " + std::to_string(lo) + " and " + std::to_string(hi) + ", found " +
                            std::to_string(i));
    out = static_cast<int>(i);
  }
  void Bool(const char* name, bool& out) {
    const nlohmann::json* v = Get(name);
    if (v == nullptr) return;
    if (!v->is_boolean()) return Fail(name, "expected true or false");
    out = v->get<bool>();
  }
  // Without an `allowed` list any string passes; otherwise the match is exact, case included.
  // `out` changes only on success.
  void String(const char* name, std::string& out, std::initializer_list<const char*> allowed = {}) {
    const nlohmann::json* v = Get(name);
    if (v == nullptr) return;
    if (!v->is_string()) return Fail(name, "expected a string");
    const std::string s = v->get<std::string>();
    if (allowed.size() > 0) {
      bool found = false;
      std::string list;
      for (const char* a : allowed) {
        found = found || s == a;
        list += (list.empty() ? "" : ", ") + std::string("\"") + a + "\"";
      }
      if (!found) return Fail(name, "\"" + s + "\" is not one of " + list);
    }
    out = s;
  }
  void Vec3(const char* name, float (&out)[3]) {
    const nlohmann::json* v = Get(name);
    if (v == nullptr) return;
    if (!v->is_array() || v->size() != 3) return Fail(name, "expected an array of 3 numbers");
    // Elements are stored as they pass, so a bad third one leaves the first two overwritten. Use
    // `out` only while the reader is still ok.
    for (int i = 0; i < 3; ++i) {
      const nlohmann::json& e = (*v)[static_cast<std::size_t>(i)];
      if (!e.is_number() || !std::isfinite(e.get<double>()) || std::fabs(e.get<double>()) > 1e6)
        return Fail(name, "expected an array of 3 numbers");
      out[i] = e.get<float>();
    }
  }
  /// Array member: calls `each(element, "name[i]")` for every element.
  template <class F>
  void Array(const char* name, F each) {
    const nlohmann::json* v = Get(name);
    if (v == nullptr) return;
    if (!v->is_array()) return Fail(name, "expected an array");
    // The second argument serves as the `where` of a reader for the element: "a.json" and "road"
    // give "a.json: road[0]".
    for (std::size_t i = 0; i < v->size(); ++i)
      each((*v)[i], where_ + ": " + name + "[" + std::to_string(i) + "]");
  }

  /// Reports members nobody asked for: almost always a misspelling.
  void Finish() {
    if (!obj_.is_object()) return;
    // Compares with the names given to Get so far, so it must run after the last read. It also
    // catches a valid member in the wrong place, such as "radius" on a straight.
    for (auto it = obj_.begin(); it != obj_.end(); ++it) {
      bool found = false;
      for (const std::string& k : known_) found = found || k == it.key();
      if (!found) Fail(it.key(), "unknown member");
    }
  }

 private:
  const nlohmann::json& obj_;
  std::string where_;
  std::vector<std::string>& errors_;
  std::vector<std::string> known_;
  bool ok_ = true;
};

std::optional<LevelSide> SideByName(const std::string& s) {
  if (s == "Both") return LevelSide::Both;
  if (s == "Left") return LevelSide::Left;
  if (s == "Right") return LevelSide::Right;
  return std::nullopt;
}

// Reads one road element into `p`. True does not mean free of errors: a faulty obstacle is
// reported by its own reader and dropped while `r` stays ok, so the caller must also watch the
// length of `errors`.
bool ReadPiece(const nlohmann::json& j, const std::string& where, LevelPiece& p, float levelWidth,
               std::vector<std::string>& errors) {
  Reader r(j, where, errors);
  if (!r.ok()) return false;
  int kinds = 0;
  for (const char* k : {"straight", "turn", "jump", "to", "close"}) kinds += r.Has(k) ? 1 : 0;
  if (kinds != 1) {
    r.Fail("", "a piece is exactly one of \"straight\", \"turn\", \"jump\", \"to\" or \"close\"");
    return false;
  }
  r.String("label", p.label);
  if (r.Has("straight")) {
    p.kind = LevelPiece::Kind::Straight;
    r.Number("straight", p.length, 1.0f, 5000.0f);
  } else if (r.Has("turn")) {
    p.kind = LevelPiece::Kind::Turn;
    r.Number("turn", p.angle, -270.0f, 270.0f);
    // Number passes over an absent member in silence, so without this test the turn would keep
    // radius 0.
    if (!r.Has("radius")) r.Fail("radius", "a turn needs a radius");
    r.Number("radius", p.radius, 20.0f, 5000.0f);
    if (std::fabs(p.angle) < 1.0f) r.Fail("turn", "must turn by at least 1 degree");
    r.Optional("bank", p.bank, -30.0f, 30.0f);
  } else if (r.Has("jump")) {
    p.kind = LevelPiece::Kind::Jump;
    const nlohmann::json* jump = r.Get("jump");
    Reader jr(*jump, where + ": jump", errors);
    jr.Number("ramp", p.ramp, 10.0f, 200.0f);
    jr.Number("kick", p.kick, 0.0f, 10.0f);
    jr.Number("drop", p.drop, 0.0f, 60.0f);
    jr.Number("dropLength", p.dropLength, 20.0f, 300.0f);
    jr.Number("land", p.land, 60.0f, 1000.0f);
    jr.Number("hang", p.hang, 0.0f, 40.0f);
    jr.Finish();
    if (!jr.ok()) return false;
    // The defaults give 30 + 60 + 140 = 230 m. `kick` and `drop` are heights and do not count.
    p.length = p.ramp + p.dropLength + p.land;
  } else if (r.Has("to")) {
    p.kind = LevelPiece::Kind::To;
    r.Vec3("to", p.toPosition);
    if (!r.Has("heading")) r.Fail("heading", "a link needs the heading it arrives with");
    r.Number("heading", p.toHeading, -720.0f, 720.0f);
  } else {
    p.kind = LevelPiece::Kind::Close;
    bool close = false;
    r.Bool("close", close);
    if (!close) r.Fail("close", "must be true");
  }
  // `rise` is not looked up for these two kinds, so Finish reports it there as an unknown member.
  if (p.kind != LevelPiece::Kind::To && p.kind != LevelPiece::Kind::Close)
    r.Number("rise", p.rise, -200.0f, 200.0f);
  r.Optional("width", p.width, 6.0f, 16.0f);
  if (r.Has("open")) {
    std::string s;
    r.String("open", s, {"Both", "Left", "Right"});
    p.open = SideByName(s);
  } else {
    r.Get("open");
  }
  // The piece's own width wins over the level's. On 12 m of road a Barrier, with `half` 1.2, may
  // have its centre up to 4.8 m from the centre line, and a Cone up to 5.7 m. The 1e-3 absorbs
  // float rounding at the edge.
  const float w = p.width.value_or(levelWidth);
  auto checkHor = [&](Reader& er, float hor, float half) {
    if (std::fabs(hor) + half > w * 0.5f + 1e-3f) er.Fail("hor", "puts it off the drivable road");
  };
  r.Array("obstacles", [&](const nlohmann::json& e, const std::string& at) {
    LevelObstacle o;
    Reader er(e, at, errors);
    er.Number("at", o.at, 0.0f, 5000.0f);
    er.Number("hor", o.hor, -8.0f, 8.0f);
    er.String("kind", o.kind, {"Cone", "Barrier", "Rock"});
    er.Finish();
    // Has to come before the ok() test, because a failure here must keep the obstacle out of the
    // piece.
    checkHor(er, o.hor, o.kind == "Barrier" ? 1.2f : o.kind == "Rock" ? 0.75f : 0.3f);
    if (er.ok()) p.obstacles.push_back(o);
  });
  r.Array("slalom", [&](const nlohmann::json& e, const std::string& at) {
    LevelSlalom s;
    Reader er(e, at, errors);
    er.Number("from", s.from, 0.0f, 5000.0f);
    er.Number("to", s.to, 0.0f, 5000.0f);
    er.Number("every", s.every, 5.0f, 1000.0f);
    // Not negative, since the row uses this offset on both sides in turn; one width check then
    // covers both.
    er.Number("hor", s.hor, 0.0f, 8.0f);
    er.String("kind", s.kind, {"Cone", "Barrier", "Rock"});
    er.Finish();
    // An omitted `to` stays 0, so a slalom that starts at 20 m must also say where it ends.
    if (s.to < s.from) er.Fail("to", "lies before from");
    checkHor(er, s.hor, s.kind == "Barrier" ? 1.2f : s.kind == "Rock" ? 0.75f : 0.3f);
    if (er.ok()) p.slaloms.push_back(s);
  });
  r.Array("props", [&](const nlohmann::json& e, const std::string& at) {
    LevelProps s;
    Reader er(e, at, errors);
    er.Number("at", s.at, 0.0f, 5000.0f);
    er.Number("hor", s.hor, -8.0f, 8.0f);
    er.Int("count", s.count, 1, 8);
    er.Number("lead", s.lead, 10.0f, 200.0f);
    er.Finish();
    if (er.ok()) p.props.push_back(s);
  });
  r.Array("lanes", [&](const nlohmann::json& e, const std::string& at) {
    LevelLane s;
    Reader er(e, at, errors);
    er.Number("at", s.at, 0.0f, 5000.0f);
    er.Number("hor", s.hor, -8.0f, 8.0f);
    er.Number("range", s.range, 0.0f, 16.0f);
    er.Array("group", [&](const nlohmann::json& g, const std::string& gat) {
      if (!g.is_array() || g.size() != 2 || !g[0].is_number() || !g[1].is_number()) {
        // Goes straight into `errors`, so `er` stays ok and the lane is added without this pair.
        // The description is refused all the same, as ParseLevelDescription counts the messages.
        errors.push_back(gat + ": expected [centre, width]");
        return;
      }
      s.group.emplace_back(g[0].get<float>(), g[1].get<float>());
    });
    er.Finish();
    if (er.ok()) p.lanes.push_back(s);
  });
  r.Finish();
  return r.ok();
}

}  // namespace

std::optional<LevelDescription> ParseLevelDescription(const nlohmann::json& doc, const std::string& file,
                                                      std::vector<std::string>& errors) {
  // The list may already hold messages from earlier calls, so only growth past this count means
  // that this description failed.
  const std::size_t before = errors.size();
  LevelDescription d;
  d.file = file;
  Reader r(doc, file, errors);
  if (!r.ok()) return std::nullopt;
  r.String("name", d.name);
  if (d.name.empty()) r.Fail("name", "the scene needs a name");
  for (char c : d.name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
      r.Fail("name", "letters, digits and '_' only");
      break;
    }
  r.Int("laps", d.laps, 1, 9);
  r.Int("gridSlots", d.gridSlots, 1, 8);
  // The default depends on gridSlots, which must be read first: 6 slots give index 3, 2 slots give
  // index 1.
  d.playerIndex = d.gridSlots > 3 ? 3 : d.gridSlots - 1;
  r.Int("playerIndex", d.playerIndex, 0, 7);
  if (d.playerIndex >= d.gridSlots) r.Fail("playerIndex", "must name one of the grid slots");
  r.Bool("closed", d.closed);
  r.Bool("bossFigure", d.bossFigure);
  if (d.laps > 1 && !d.closed) r.Fail("laps", "only a closed road can have several laps");
  r.Vec3("start", d.startPosition);
  r.Number("heading", d.startHeading, -360.0f, 360.0f);
  // Must be read before the road, whose pieces fall back on this width in their checks.
  r.Number("width", d.width, 6.0f, 16.0f);
  r.Number("spacing", d.spacing, 2.0f, 25.0f);
  r.Number("resetEvery", d.resetEvery, 20.0f, 150.0f);
  r.Number("lanesEvery", d.lanesEvery, 0.0f, 2000.0f);
  r.Number("runout", d.runout, 100.0f, 1000.0f);
  r.Int("seed", d.seed, 0, 1000000);
  r.Array("road", [&](const nlohmann::json& e, const std::string& at) {
    LevelPiece p;
    if (ReadPiece(e, at, p, d.width, errors)) d.road.push_back(p);
  });
  // Array says nothing when the member is absent. An empty array passes here and is refused below
  // for lacking a first straight.
  if (!r.Has("road")) r.Fail("road", "a level needs a road");
  r.Finish();
  // Stops before the whole-road checks because a rejected piece is missing from d.road, and the
  // indices in their messages would no longer match the file.
  if (errors.size() != before) return std::nullopt;

  // Where the race starts and ends needs straight road.
  if (d.road.empty() || d.road.front().kind != LevelPiece::Kind::Straight || d.road.front().length < 80.0f)
    errors.push_back(file + ": road[0]: the start grid needs a first straight of at least 80 m");
  for (std::size_t i = 0; i < d.road.size(); ++i) {
    const bool last = i + 1 == d.road.size();
    if (d.road[i].kind == LevelPiece::Kind::Close && !last)
      errors.push_back(file + ": road[" + std::to_string(i) + "]: \"close\" must be the last piece");
  }
  if (d.closed && (d.road.empty() || d.road.back().kind != LevelPiece::Kind::Close))
    errors.push_back(file + ": road: a closed road ends with {\"close\": true}");
  // With the default runout of 160 m the last straight must be at least 200 m. This also refuses
  // an open road that ends in a Close piece.
  if (!d.closed && !d.road.empty() &&
      (d.road.back().kind != LevelPiece::Kind::Straight || d.road.back().length < d.runout + 40.0f))
    errors.push_back(file + ": road[" + std::to_string(d.road.size() - 1) +
                     "]: the finish needs a last straight of at least runout + 40 m");
  if (d.closed && !d.road.empty() && d.road.back().kind != LevelPiece::Kind::Close) return std::nullopt;
  if (errors.size() != before) return std::nullopt;
  return d;
}

// `path` is also the prefix of the messages. An empty file counts as a parse error, since it holds
// no JSON value.
std::optional<LevelDescription> ReadLevelDescription(const std::string& path,
                                                     std::vector<std::string>& errors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back(path + ": cannot read");
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::parse_error& e) {
    errors.push_back(path + ": " + e.what());
    return std::nullopt;
  }
  return ParseLevelDescription(doc, path, errors);
}

}  // namespace RidgelineTools
