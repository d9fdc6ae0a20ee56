// Canvas layout, pointer targets, button and slider handling, and the canvas draw list.
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/core/headless.h"

namespace fw {

namespace {

/// The component of exactly type T (a final type): the canvas walks every element on every hit
/// test, and comparing type records is much cheaper than a dynamic_cast per component.
template <class T>
T* Get(const GameObject& g) {
  // Get compares exact type records, so a subclass of T would be missed; requiring a final T rules
  // that out.
  static_assert(std::is_final_v<T>);
  const TypeInfo* type = &TypeOf<T>();
  for (const auto& c : g.components())
    if (&c->type() == type) return static_cast<T*>(c.get());
  return nullptr;
}

// Compares the two common types by record first and pays for a dynamic_cast on the others; null
// when c is no graphic.
Graphic* AsGraphic(Component* c) {
  const TypeInfo* type = &c->type();
  if (type == &TypeOf<Image>()) return static_cast<Image*>(c);
  if (type == &TypeOf<Text>()) return static_cast<Text*>(c);
  return dynamic_cast<Graphic*>(c);  // a graphic of another module's
}

Vector2 XY(Vector3 v) {
  return {v.x, v.y};
}

// A rect in an element's own space, where its pivot is the origin.
struct LocalRect {
  Vector2 min, max;
};

/// The rect around the pivot, for an element of that laid-out size.
LocalRect RectOf(Vector2 s, Vector2 pivot) {
  // Size 100x40 with pivot (0.5, 0) gives x from -50 to 50 and y from 0 to 40.
  return {{-s.x * pivot.x, -s.y * pivot.y}, {s.x * (1 - pivot.x), s.y * (1 - pivot.y)}};
}

// The corners go round the rect: min-min, max-min, max-max, min-max. Layout has put the canvas
// scale into the root transform, so the world points are screen pixels.
std::array<Vector2, 4> Corners(const Transform& t, LocalRect r) {
  const Matrix4x4 m = t.localToWorldMatrix();
  return {XY(m.MultiplyPoint({r.min.x, r.min.y, 0})), XY(m.MultiplyPoint({r.max.x, r.min.y, 0})),
          XY(m.MultiplyPoint({r.max.x, r.max.y, 0})), XY(m.MultiplyPoint({r.min.x, r.max.y, 0}))};
}

/// A sliced image's nine pieces (fewer where an edge or the middle has no size) into `out`.
void PushSliced(std::vector<CanvasItem>& out, const Transform& t, LocalRect r,
                const CanvasItem& item, int spriteWidth, int spriteHeight, float border) {
  const auto sw = static_cast<float>(spriteWidth), sh = static_cast<float>(spriteHeight);
  const float w = r.max.x - r.min.x, h = r.max.y - r.min.y;
  // One scale for both axes keeps the border's corners undistorted. A 64x64 sprite with border 16
  // in a 256x128 rect has scale min(4, 2) = 2: 32-pixel edges, columns of 32, 192, 32 and rows of
  // 32, 64, 32.
  const float scale = std::min(w / sw, h / sh);
  // A border of more than half the sprite would make opposite edges overlap. Border 40 on a
  // 64-wide sprite becomes 32, which leaves the middle of the uvs empty.
  const float bx = std::min(border, sw * 0.5f), by = std::min(border, sh * 0.5f);
  // The three columns and rows: the kept edges and the stretched middle, in the rect and in uv.
  const float xs[4] = {r.min.x, r.min.x + bx * scale, r.max.x - bx * scale, r.max.x};
  const float ys[4] = {r.min.y, r.min.y + by * scale, r.max.y - by * scale, r.max.y};
  // The uv cuts sit at the unscaled border: 16 of 64 pixels gives 0, 0.25, 0.75, 1.
  const float us[4] = {0, bx / sw, 1 - bx / sw, 1};
  const float vs[4] = {0, by / sh, 1 - by / sh, 1};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      if (xs[col + 1] - xs[col] <= 0 || ys[row + 1] - ys[row] <= 0) continue;
      CanvasItem piece = item;
      piece.corners = Corners(t, {{xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}});
      piece.uvMin = {us[col], vs[row]};
      piece.uvMax = {us[col + 1], vs[row + 1]};
      out.push_back(std::move(piece));
    }
}

// False makes TargetAt skip g and everything below it. A disabled group has no say.
bool BlocksPointer(const GameObject& g) {
  if (auto* cg = Get<CanvasGroup>(g); cg && cg->isActiveAndEnabled() && !cg->blocksRaycasts)
    return false;
  return true;
}

// Buttons and sliders are targets even without a graphic on the same object. Interactable is not
// looked at, so a disabled button still covers what lies under it.
bool IsTarget(const GameObject& g) {
  if (!Get<RectTransform>(g)) return false;
  for (const auto& c : g.components()) {
    if (!c->isActiveAndEnabled()) continue;
    const TypeInfo* type = &c->type();
    if (type == &TypeOf<Button>() || type == &TypeOf<Slider>()) return true;
    if (auto* gr = AsGraphic(c.get()); gr && gr->raycastTarget) return true;
  }
  return false;
}

/// Whether every CanvasGroup at or above g lets its controls work.
bool GroupsInteractable(const GameObject& g) {
  // The walk starts at g itself and goes to the root; one enabled group with interactable off is
  // enough to stop the control.
  for (const Transform* t = &g.transform(); t; t = t->parent())
    if (auto* cg = Get<CanvasGroup>(t->gameObject());
        cg && cg->isActiveAndEnabled() && !cg->interactable)
      return false;
  return true;
}

}  // namespace

// ---- elements

void RectTransform::Refresh() const {
  // Render may skip the layout of a frame and mark it stale; the first getter to ask pays for it
  // here. Without a canvas module the stored size and position are used as they are.
  if (auto* m = engine().GetModule<CanvasModule>(); m && m->layoutStale()) m->Layout();
}

std::array<Vector2, 4> RectTransform::ScreenCorners() const {
  Refresh();
  return Corners(transform(), RectOf(size_, pivot));
}

bool RectTransform::Contains(Vector2 screenPoint) const {
  Refresh();
  return ContainsNow(screenPoint);
}

// Tests against the stored rect without refreshing it, so TargetAt can lay out once and then test
// many elements.
bool RectTransform::ContainsNow(Vector2 screenPoint) const {
  // Bringing the point into the element's space lets rotated and scaled elements use the same
  // plain rect test.
  const Vector3 p = transform().InverseTransformPoint({screenPoint.x, screenPoint.y, 0});
  const LocalRect r = RectOf(size_, pivot);
  // The max edges are excluded, so of two elements that share an edge a point on it hits one, not
  // both.
  return p.x >= r.min.x && p.x < r.max.x && p.y >= r.min.y && p.y < r.max.y;
}

Vector2 RectTransform::ScreenCenter() const {
  Refresh();
  // The middle of the rect, not the pivot: size 100x40 with pivot (0, 0) gives local (50, 20).
  const LocalRect r = RectOf(size_, pivot);
  return XY(
      transform().TransformPoint({(r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f, 0}));
}

float Canvas::scaleFactor() const {
  const Screen& s = engine().screen();
  // The floor of 1 keeps a zero reference resolution from dividing by zero.
  const float sw = static_cast<float>(s.width) / std::max(1.0f, referenceResolution.x);
  const float sh = static_cast<float>(s.height) / std::max(1.0f, referenceResolution.y);
  // The smaller ratio keeps the whole reference area on screen; Shrink takes the larger, so one
  // side may run off it.
  if (screenMatchMode == ScreenMatchMode::Expand) return std::min(sw, sh);
  if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(sw, sh);
  const float m = Mathf::Clamp01(matchWidthOrHeight);
  if (m <= 0) return sw;
  if (m >= 1) return sh;
  // Blending logarithms treats doubling and halving as equal steps: ratios 2 and 0.5 at m = 0.5
  // give 1, where a plain average would give 1.25.
  return std::exp2(Mathf::LerpUnclamped(std::log2(sw), std::log2(sh), m));
}

// Runs the bindings, then the listeners, without checking interactable; AdvanceFrame and
// PrimaryButton check that before a click gets here.
void Button::Click() {
  for (const Binding& b : onClick) b.Call();
  for (const auto& l : listeners) l();
}

float Slider::normalizedValue() const {
  // Works for a reversed range too: min 10, max 0, value 4 gives -6 / -10 = 0.6. An empty range
  // gives 0 instead of a division by zero.
  return maxValue != minValue ? Mathf::Clamp01((value - minValue) / (maxValue - minValue)) : 0.0f;
}

void Slider::SetValueWithoutNotify(float v) {
  // Sorting the bounds first lets minValue be above maxValue.
  v = Mathf::Clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) v = Mathf::Round(v);
  value = v;
}

void Slider::SetValue(float v) {
  const float before = value;
  SetValueWithoutNotify(v);
  // Compared after clamping and rounding, so a drag from 2.2 to 2.4 on a whole-number slider stays
  // at 2 and notifies nobody.
  if (value == before) return;
  const Json arg = detail::FloatJson(value);
  for (const Binding& b : onValueChanged) b.Call(&arg);
  for (const auto& l : listeners) l(value);
}

// ---- the module

CanvasModule::CanvasModule(Engine& engine) : engine_(engine) {
  // Both callbacks capture this, so the module must outlive the engine's use of them. Objects that
  // are inactive, outside a canvas or without a RectTransform have no screen position.
  engine.SetScreenLocator([this](GameObject& g) -> std::optional<Vector2> {
    auto* rt = Get<RectTransform>(g);
    if (!rt || !g.activeInHierarchy() || !g.GetComponentInParent<Canvas>()) return std::nullopt;
    // Unconditional, since ScreenCenter refreshes only a stale layout and anchors or sizes may
    // have changed since the last pass.
    Layout();
    return rt->ScreenCenter();
  });
  engine.input().SetControlTest([this](Vector2 p) { return IsOverControl(p); });
}

std::vector<Canvas*> CanvasModule::SortedCanvases() const {
  std::vector<Canvas*> all;
  for (Canvas* c : engine_.FindObjectsOfType<Canvas>())
    if (c->isActiveAndEnabled()) all.push_back(c);
  // Stable, so canvases of equal sortOrder keep the order they were found in; drawing and hit
  // testing share this list and must agree.
  std::stable_sort(all.begin(), all.end(),
                   [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  return all;
}

// Goes from each canvas root downwards, parents first, because a child's rect is computed from its
// parent's size and pivot. Inactive children are laid out too.
void CanvasModule::Layout() {
  struct Walker {
    static void Children(Transform& parent, Vector2 psize, Vector2 ppivot) {
      for (Transform* child : parent.children()) {
        GameObject& g = child->gameObject();
        auto* rt = Get<RectTransform>(g);
        if (!rt) {
          Children(*child, psize, ppivot);  // a plain grouping object: its children use our rect
          continue;
        }
        // Done before the slider's children are visited, so a fill or handle below it is placed by
        // the new value in this same pass. The handle's two anchors coincide, which leaves its
        // width to sizeDelta.
        if (auto* s = Get<Slider>(g)) {
          const float n = s->normalizedValue();
          if (RectTransform* f = s->fillRect.get()) f->anchorMax.x = n;
          if (RectTransform* h = s->handleRect.get()) h->anchorMin.x = h->anchorMax.x = n;
        }
        // A parent 400 wide with anchors 0.25 to 0.75 and sizeDelta 20 gives 200 + 20 = 220. With
        // both pivots at 0.5 the reference point is -200 + 400 * (0.25 + 0.5 * 0.5) = 0, the
        // parent's middle.
        const Vector2 span = rt->anchorMax - rt->anchorMin;
        const Vector2 size{psize.x * span.x + rt->sizeDelta.x, psize.y * span.y + rt->sizeDelta.y};
        const Vector2 anchorRef{
            -psize.x * ppivot.x + psize.x * (rt->anchorMin.x + span.x * rt->pivot.x),
            -psize.y * ppivot.y + psize.y * (rt->anchorMin.y + span.y * rt->pivot.y)};
        const Vector3 local = child->localPosition();
        // A local position that differs from the one written last was set by other code, such as a
        // tween, and is turned back into anchoredPosition. If anchoredPosition was changed as
        // well, the transform wins. The first pass has nothing written to compare with.
        if (rt->laidOut_ && (local.x != rt->writtenLocal_.x || local.y != rt->writtenLocal_.y)) {
          rt->anchoredPosition = XY(local) - anchorRef;  // moved by game code: keep it there
        }
        const Vector3 placed{anchorRef.x + rt->anchoredPosition.x,
                             anchorRef.y + rt->anchoredPosition.y, local.z};
        child->SetLocalPosition(placed);
        // Must be the exact value just set, or the next pass would take the layout's own write for
        // a move by game code.
        rt->writtenLocal_ = placed;
        rt->laidOut_ = true;
        rt->size_ = size;
        Children(*child, size, rt->pivot);
      }
    }
  };
  const Screen& screen = engine_.screen();
  for (Canvas* c : SortedCanvases()) {
    Transform& t = c->transform();
    const float s = c->scaleFactor();
    // The root is centred and scaled on every pass, overwriting whatever its transform held. At
    // scale 1.5 a 1920x1080 screen is a canvas of 1280x720 units.
    t.SetPosition({screen.width * 0.5f, screen.height * 0.5f, 0});
    t.SetRotation(Quaternion::identity());
    t.SetLocalScale({s, s, 1});
    const Vector2 size{screen.width / s, screen.height / s};
    if (auto* rt = Get<RectTransform>(c->gameObject())) {
      rt->size_ = size;
      rt->pivot = {0.5f, 0.5f};
      rt->writtenLocal_ = t.localPosition();
      rt->laidOut_ = true;
    }
    Walker::Children(t, size, {0.5f, 0.5f});
  }
  layoutStale_ = false;
}

// Visits objects in draw order and keeps the last match, which is the one drawn on top. Children
// are tested even where the point misses their parent, so parts that hang over its edge can be
// hit.
GameObject* CanvasModule::TargetAt(Vector2 screenPoint) {
  Layout();
  struct Finder {
    Vector2 p;
    GameObject* hit = nullptr;
    void Visit(GameObject& g) {
      if (!g.activeInHierarchy() || !BlocksPointer(g)) return;
      if (IsTarget(g) && Get<RectTransform>(g)->ContainsNow(p)) hit = &g;
      for (Transform* c : g.transform().children()) Visit(c->gameObject());
    }
  };
  Finder f{screenPoint};
  for (Canvas* c : SortedCanvases()) f.Visit(c->gameObject());  // later canvases draw on top
  return f.hit;
}

// Parents before children and earlier siblings first, as BuildDrawList paints; callers walk it
// backwards to meet the topmost object first.
std::vector<GameObject*> CanvasModule::DrawOrder() const {
  struct Walker {
    std::vector<GameObject*> out;
    void Visit(GameObject& g) {
      if (!g.activeInHierarchy()) return;
      out.push_back(&g);
      for (Transform* c : g.transform().children()) Visit(c->gameObject());
    }
  };
  Walker w;
  for (Canvas* c : SortedCanvases()) w.Visit(c->gameObject());
  // A member of a local is not moved implicitly on return; without std::move the vector would be
  // copied.
  return std::move(w.out);
}

Button* CanvasModule::PrimaryButton() {
  const std::vector<GameObject*> order = DrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Button* b = (*it)->GetComponent<Button>();
    if (!b || !b->primary || !b->isActiveAndEnabled() || !b->interactable ||
        !GroupsInteractable(**it))
      continue;
    auto* rt = (*it)->GetComponent<RectTransform>();
    if (!rt) continue;
    // Within reach: a tap at its centre would land on it (not on a dialog drawn over it).
    GameObject* hit = TargetAt(rt->ScreenCenter());
    // The hit may be a label or icon inside the button, so the button above it is what gets
    // compared.
    if (hit && hit->GetComponentInParent<Button>() == b) return b;
  }
  return nullptr;
}

// The topmost ordinary action wins, even when a fallback is drawn above it; the topmost fallback
// is used when there is no ordinary one.
BackAction* CanvasModule::TopBackAction() {
  BackAction* fallback = nullptr;
  const std::vector<GameObject*> order = DrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    for (BackAction* a : (*it)->GetComponents<BackAction>()) {
      if (!a->isActiveAndEnabled()) continue;
      if (!a->fallback) return a;
      if (!fallback) fallback = a;
    }
  }
  return fallback;
}

void CanvasModule::HandleActions(Engine& engine) {
  Input& in = engine.input();
  // Submit is taken only when a button will use it, and before Click runs the button's callbacks;
  // otherwise it is left for other code. Back is taken in either case and asks to quit when no
  // action handles it.
  if (in.GetActionDown(InputAction::Submit)) {
    if (Button* b = PrimaryButton()) {
      in.TakeAction(InputAction::Submit);
      b->Click();
    }
  }
  if (in.TakeAction(InputAction::Back)) {
    if (BackAction* a = TopBackAction())
      a->Run();
    else
      engine.RequestQuit();
  }
}

// Press, drag and release are handled in that order, so a press and release reported in one frame
// still make a click.
void CanvasModule::AdvanceFrame(Engine& engine) {
  Input& in = engine.input();
  HandleActions(engine);
  const Vector2 p(in.mousePosition().x, in.mousePosition().y);
  if (in.GetMouseButtonDown(0)) {
    pressed_ = TargetAt(p);
    dragging_ = nullptr;
    if (GameObject* g = pressed_.get()) {
      // The hit may be a child of the control, hence the search upwards. A control that is
      // disabled at the press gets no pressed_ mark, so the release will not click it.
      if (Button* b = g->GetComponentInParent<Button>();
          b && b->isActiveAndEnabled() && b->interactable && GroupsInteractable(b->gameObject()))
        b->pressed_ = true;
      if (Slider* s = g->GetComponentInParent<Slider>();
          s && s->isActiveAndEnabled() && s->interactable && GroupsInteractable(s->gameObject()))
        dragging_ = s;
    }
  }
  // Also runs in the frame of the press, so tapping the track jumps the value there. The pointer
  // may leave the slider while dragging, as the target is not tested again.
  if (Slider* s = dragging_.get(); s && in.GetMouseButton(0)) {
    Layout();
    const Vector3 local = s->transform().InverseTransformPoint({p.x, p.y, 0});
    if (auto* rt = s->GetComponent<RectTransform>(); rt && rt->size().x > 0) {
      // Shifts from the pivot to the left edge: width 200, pivot 0.5 and local x 50 give (50 +
      // 100) / 200 = 0.75.
      const float t = Mathf::Clamp01((local.x + rt->size().x * rt->pivot.x) / rt->size().x);
      s->SetValue(Mathf::LerpUnclamped(s->minValue, s->maxValue, t));
    }
  }
  if (in.GetMouseButtonUp(0)) {
    GameObject* down = pressed_.get();
    pressed_ = nullptr;
    dragging_ = nullptr;
    Button* pressedButton = down ? down->GetComponentInParent<Button>() : nullptr;
    // A click needs press and release on the same button; releasing elsewhere clears the mark and
    // nothing more.
    if (pressedButton && pressedButton->pressed_) {
      pressedButton->pressed_ = false;
      GameObject* up = TargetAt(p);
      Button* releasedOn = up ? up->GetComponentInParent<Button>() : nullptr;
      if (releasedOn == pressedButton && pressedButton->isActiveAndEnabled() &&
          pressedButton->interactable)
        pressedButton->Click();
    }
  }
}

void CanvasModule::BuildDrawList() {
  Layout();
  items_.clear();
  struct Painter {
    CanvasModule& m;
    void Visit(GameObject& g, float alpha) {
      if (!g.activeInHierarchy()) return;
      // Alpha is passed by value, so nested groups multiply (0.5 inside 0.5 gives 0.25) and
      // siblings are unaffected. Fading to 0 stops the drawing, not the pointer: that is up to
      // blocksRaycasts.
      if (auto* cg = Get<CanvasGroup>(g); cg && cg->isActiveAndEnabled())
        alpha *= Mathf::Clamp01(cg->alpha);
      auto* rt = Get<RectTransform>(g);
      if (rt && alpha > 0) Draw(g, *rt, alpha);
      for (Transform* c : g.transform().children()) Visit(c->gameObject(), alpha);
    }
    void Draw(GameObject& g, RectTransform& rt, float alpha) {
      // Scaled to nothing (a pop tween's end): no rect, and no text at the rasteriser's floor.
      const Vector3 scale = g.transform().lossyScale();
      if (scale.x == 0 || scale.y == 0) return;
      // A button tints the graphics on its own object; those on its children keep their colours.
      auto* button = Get<Button>(g);
      for (const auto& c : g.components()) {
        auto* gr = AsGraphic(c.get());
        if (!gr || !gr->isActiveAndEnabled()) continue;
        // Reset on every build, so a pressed or disabled tint ends with its state.
        gr->tint_ = Color::white();
        if (button && button->isActiveAndEnabled()) {
          if (!button->interactable || !GroupsInteractable(g))
            gr->tint_ = button->disabledColor;
          else if (button->pressed_)
            gr->tint_ = button->pressedColor;
        }
        Color col = gr->color * gr->tint_;
        col.a *= alpha;
        if (col.a <= 0) continue;
        CanvasItem item;
        item.color = col;
        // A fresh copy for each graphic, because a filled image cuts it down.
        LocalRect r = RectOf(rt.size_, rt.pivot);
        if (auto* img = dynamic_cast<Image*>(gr)) {
          if (img->imageType == ImageType::Filled) {
            // Crops the image instead of squeezing it: fill 0.25 of a 200-wide rect from the left
            // draws 50 units with u from 0 to 0.25; from the other side u runs from 0.75 to 1.
            const float fill = Mathf::Clamp01(img->fillAmount);
            if (fill <= 0) continue;
            const float w = r.max.x - r.min.x;
            if (img->fillOrigin == FillOrigin::Left) {
              r.max.x = r.min.x + w * fill;
              item.uvMax.x = fill;
            } else {
              r.min.x = r.max.x - w * fill;
              item.uvMin.x = 1 - fill;
            }
          }
          const SpriteSource& source = m.SpriteFile(img->sprite);
          item.sprite = source.file;
          // With no known sprite size the border cannot be placed, and the image falls through to
          // one stretched rect.
          if (img->imageType == ImageType::Sliced && img->sliceBorder > 0 && source.width > 0 &&
              source.height > 0) {
            PushSliced(m.items_, g.transform(), r, item, source.width, source.height,
                       img->sliceBorder);
            // The pieces are already in the list; going on would draw the whole rect over them.
            continue;
          }
        } else if (auto* text = dynamic_cast<Text*>(gr)) {
          if (text->text.empty()) continue;
          item.kind = CanvasItem::Kind::Text;
          item.text = text->text;
          // The world scale includes the canvas scale: font size 24 at 1.5 becomes 36 pixels. The
          // absolute value keeps mirrored text at a positive size.
          item.pixelSize = text->fontSize * std::fabs(g.transform().lossyScale().y);
          item.alignment = text->alignment;
          item.bold = text->bold;
        }
        item.corners = Corners(g.transform(), r);
        m.items_.push_back(std::move(item));
      }
    }
  };
  Painter painter{*this};
  for (Canvas* c : SortedCanvases()) painter.Visit(c->gameObject(), 1.0f);
}

const CanvasModule::SpriteSource& CanvasModule::SpriteFile(const std::string& sprite) {
  static const SpriteSource none;
  if (sprite.empty()) return none;
  // The entry is made before the lookup and kept when it fails, so a bad sprite logs once instead
  // of every frame.
  auto [it, fresh] = spriteFiles_.try_emplace(sprite);
  if (fresh) {
    Result<std::filesystem::path> file = engine_.resources().Locate(sprite, ".png");
    if (!file.ok()) {
      Log::Error("ui: sprite '" + sprite + "': " + file.message() + "; drawing its plain colour");
    } else if (!std::filesystem::is_regular_file(*file)) {
      Log::Error("ui: sprite '" + sprite + "': no file " + file->string() +
                 "; drawing its plain colour");
    } else {
      it->second.file = std::move(file).value();
      // The size from the header (the width and height after the signature and the IHDR tag):
      // a sliced image needs it where nothing decodes the pixels, headless.
      std::ifstream in(it->second.file, std::ios::binary);
      unsigned char head[24] = {};
      // A short or non-matching header leaves width and height at 0, which BuildDrawList treats as
      // size unknown.
      if (in.read(reinterpret_cast<char*>(head), sizeof head) &&
          std::equal(head + 12, head + 16, "IHDR")) {
        // PNG integers are big-endian: bytes 0, 0, 1, 0 give 256. Widening to uint32_t first keeps
        // the shift by 24 out of the sign bit.
        const auto be = [&head](int at) {
          return static_cast<int>((uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) |
                                  (uint32_t{head[at + 2]} << 8) | uint32_t{head[at + 3]});
        };
        it->second.width = be(16);
        it->second.height = be(20);
      }
    }
  }
  return it->second;
}

bool CanvasModule::Watched(Engine& engine) const {
  if (painter_) return true;
  // Only a trace that reads where elements stand needs the layout of a frame nobody sees.
  const Trace* trace = engine.GetModule<Trace>();
  return trace && (trace->WatchesObjects() || trace->WatchesFieldsOf(TypeOf<RectTransform>()));
}

void CanvasModule::Render(Engine& engine) {
  if (painter_) {
    BuildDrawList();
    painter_->PaintCanvas(items_, engine_.screen());
  } else if (Watched(engine)) {
    Layout();  // the trace reads element positions as a drawn frame would place them
  } else {
    // Puts the work off until a RectTransform getter asks for it through Refresh.
    layoutStale_ = true;
  }
}

CanvasModule& InstallUi(Engine& engine) {
  RegisterUiComponents(engine.types());
  return static_cast<CanvasModule&>(engine.AddModule(std::make_unique<CanvasModule>(engine)));
}

// Can be called without InstallUi; RectTransform getters then find no module and skip the layout.
void RegisterUiComponents(TypeRegistry& types) {
  types.Add<RectTransform>();
  types.Add<Canvas>();
  types.Add<CanvasGroup>();
  types.Add<Image>();
  types.Add<Text>();
  types.Add<Button>();
  types.Add<Slider>();
  types.Add<BackAction>();
}

}  // namespace fw
