// The interface canvas: screen-space elements laid out from anchors, pivot and size, drawn over the
// 3D scene, and the pointer's dealings with them (buttons, sliders, the over-a-control test).
//
// Layout rules (kept apart from drawing, so headless runs lay out, hit-test and tap by name):
//  - A Canvas is a root of interface elements. Its transform is placed at the screen centre and
//    scaled by screen width / reference width (1080 x 1920 reference, matching width; set
//    matchWidthOrHeight towards 1 to match height instead). Children are in canvas units.
//  - An element's RectTransform gives its rect inside the parent's: size = parent size *
//    (anchorMax - anchorMin) + sizeDelta; its pivot sits at anchoredPosition from the anchors'
//    reference point. Layout writes the element's local position from these each frame; when game
//    code moves the transform itself (a tween of its position), anchoredPosition follows instead.
//    So element world positions are screen pixels, origin bottom-left.
//  - Layout is done when something needs it: the draw, a hit test, a screen centre, a read of a
//    rect. A run without a window and without a trace draws nothing, so its frames skip the
//    layout and the draw list until one of those asks; with a window or a trace every frame lays
//    out in stage 9, so traced positions read as drawn.
//  - Draw order follows the hierarchy (SetAsLastSibling draws on top); canvases by sortOrder.
//  - A pointer is over a control when it lies in an active element that is a pointer target: an
//    Image (even a fully transparent one: invisible tap catchers are a common idiom), a Button or a
//    Slider, unless raycastTarget is off or a CanvasGroup above has blocksRaycasts off. Text is not
//    a target unless asked. Rects are half-open: the left and bottom edges are inside, the right
//    and top edges outside.
//  - A button clicks when the primary pointer goes down and comes up over it, on the topmost
//  target.
//  - Keys and gamepads: Submit (Enter, Space, A) clicks the topmost `primary` button that a tap
//    at its centre would reach (one under an open dialog's backdrop is out of reach). Back
//    (Escape, B) runs the topmost active BackAction, those marked `fallback` only when no other
//    is active; with none at all the app is asked to quit.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core.h"

namespace fw {
enum class ImageType { Simple, Filled, Sliced };
enum class FillOrigin { Left, Right };
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
}  // namespace fw
namespace fw {
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
}  // namespace fw
FW_ENUM_NAMES(fw::ScreenMatchMode, "MatchWidthOrHeight", "Expand", "Shrink")
FW_ENUM_NAMES(fw::ImageType, "Simple", "Filled", "Sliced")
FW_ENUM_NAMES(fw::FillOrigin, "Left", "Right")
FW_ENUM_NAMES(fw::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft",
              "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")

namespace fw {

class RectTransform final : public Component {
  FW_COMPONENT(RectTransform)
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};

  static void Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
  }

  /// The rect's size in the element's own units (canvas units), laid out now if it is stale.
  Vector2 size() const {
    Refresh();
    return size_;
  }
  /// The four corners in screen pixels: bottom-left, bottom-right, top-right, top-left.
  std::array<Vector2, 4> ScreenCorners() const;
  /// Whether a screen point lies in the rect (half-open, see the file comment).
  bool Contains(Vector2 screenPoint) const;
  /// The rect's centre in screen pixels.
  Vector2 ScreenCenter() const;

 private:
  friend class CanvasModule;
  /// Lays the canvases out if frames went by without it.
  void Refresh() const;
  bool ContainsNow(Vector2 screenPoint) const;
  Vector2 size_{100, 100};
  Vector3 writtenLocal_;
  bool laidOut_ = false;
};

class Canvas final : public Component {
  FW_COMPONENT(Canvas)
 public:
  Vector2 referenceResolution{1080, 1920};
  /// MatchWidthOrHeight: see matchWidthOrHeight. Expand: the smaller of width and height ratios,
  /// so the whole reference rect fits on any screen (portrait, landscape, tall phones). Shrink:
  /// the larger, so the reference rect covers the screen.
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  /// 0 scales with the screen's width, 1 with its height, between: a blend (logarithmic).
  float matchWidthOrHeight = 0;
  int sortOrder = 0;

  static void Reflect(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortOrder", &Canvas::sortOrder);
  }
  /// Screen pixels per canvas unit.
  float scaleFactor() const;
};

/// Opacity over a subtree, and whether its controls take the pointer.
class CanvasGroup final : public Component {
  FW_COMPONENT(CanvasGroup)
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  static void Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  }
};

/// Something drawn in an element's rect.
class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

 private:
  friend class CanvasModule;
  Color tint_ = Color::white();  // a button's press tint, multiplied in when drawn
};

/// A sprite (a PNG under assets/resources/, by path without ".png") or a plain colour. A Filled
/// image shows the fillAmount part of its width, from the fillOrigin side: bars. A Sliced image
/// keeps the sliceBorder pixels at each edge of its sprite whole (scaled alike in both axes, by
/// the smaller of the rect's and the sprite's width and height ratios) and stretches only the
/// middle, so one rounded sprite draws a pill or a card of any proportions with true corners.
class Image final : public Graphic {
  FW_COMPONENT(Image)
 public:
  std::string sprite;
  ImageType imageType = ImageType::Simple;
  float fillAmount = 1;
  FillOrigin fillOrigin = FillOrigin::Left;
  /// Sliced: the sprite's pixels at each edge that are kept whole.
  float sliceBorder = 0;

  static void Reflect(TypeBuilder<Image>& t) {
    t.Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Field("sprite", &Image::sprite)
        .Field("imageType", &Image::imageType)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("sliceBorder", &Image::sliceBorder)
        .Op("SetFillAmount", &Image::SetFillAmount);
  }
  void SetFillAmount(float amount) { fillAmount = Mathf::Clamp01(amount); }
};

/// A UTF-8 label; lines split at '\n'. Latin and CJK mix freely.
class Text final : public Graphic {
  FW_COMPONENT(Text)
 public:
  Text() { raycastTarget = false; }
  std::string text;
  /// Height in canvas units.
  float fontSize = 48;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;

  static void Reflect(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text)
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("bold", &Text::bold);
  }
};

class Button final : public Component {
  FW_COMPONENT(Button)
 public:
  std::vector<Binding> onClick;
  bool interactable = true;
  /// Submit (Enter, Space, a gamepad's A) clicks it when it is the topmost one within reach.
  bool primary = false;
  Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
  Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);
  /// Game code's listeners, beside the scene's bindings.
  std::vector<std::function<void()>> listeners;

  static void Reflect(TypeBuilder<Button>& t) {
    t.Field("onClick", &Button::onClick)
        .Field("interactable", &Button::interactable)
        .Field("primary", &Button::primary)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Op("Click", &Button::Click);
  }
  /// Runs the bindings and listeners, as a press and release over the button does.
  void Click();
  bool pressed() const { return pressed_; }

 private:
  friend class CanvasModule;
  bool pressed_ = false;
};

/// What Back (Escape, a gamepad's B) does while its object is active: a dialog closes itself, a
/// screen opens its pause or quit question. The topmost active one runs; a `fallback` one only
/// when no other is active (a screen's own answer, under any dialog it may show).
class BackAction final : public Component {
  FW_COMPONENT(BackAction)
 public:
  std::vector<Binding> onBack;
  bool fallback = false;

  static void Reflect(TypeBuilder<BackAction>& t) {
    t.Field("onBack", &BackAction::onBack).Field("fallback", &BackAction::fallback);
  }
  void Run() {
    for (const Binding& b : onBack) b.Call();
  }
};

/// A value dragged along the element's width. fillRect's right anchor and handleRect's anchors
/// follow the normalised value.
class Slider final : public Component {
  FW_COMPONENT(Slider)
 public:
  float value = 0;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  std::vector<Binding> onValueChanged;
  std::vector<std::function<void(float)>> listeners;

  static void Reflect(TypeBuilder<Slider>& t) {
    t.Field("value", &Slider::value)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("interactable", &Slider::interactable)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Op("SetValue", &Slider::SetValue);
  }
  /// Sets the value (clamped, rounded when wholeNumbers) and, if it changed, tells the bindings
  /// (with the new value as their argument) and listeners.
  void SetValue(float v);
  /// Sets the value without telling anyone.
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
};

// ---- drawing ------------------------------------------------------------------------------------

/// One thing the canvas draws, in screen pixels.
struct CanvasItem {
  enum class Kind { Quad, Text } kind = Kind::Quad;
  std::array<Vector2, 4> corners;  // bottom-left, bottom-right, top-right, top-left
  Vector2 uvMin{0, 0}, uvMax{1, 1};
  Color color;
  std::filesystem::path sprite;  // empty: plain colour
  std::string text;
  float pixelSize = 0;  // text height in pixels
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
};

class CanvasPainter {
 public:
  virtual ~CanvasPainter() = default;
  virtual void PaintCanvas(const std::vector<CanvasItem>& items, const Screen& screen) = 0;
};

/// Lays out canvases, handles the pointer's presses on controls and hands the draw list to a
/// painter. Installs the engine's screen locator (centre of an element, for scripted taps) and the
/// input's over-a-control test.
class CanvasModule final : public EngineModule {
 public:
  explicit CanvasModule(Engine& engine);
  void SetPainter(CanvasPainter* painter) { painter_ = painter; }

  void AdvanceFrame(Engine& engine) override;
  void Render(Engine& engine) override;

  /// Places every element from its RectTransform now; idempotent.
  void Layout();
  /// Whether frames went by without a layout (a headless run nobody reads).
  bool layoutStale() const { return layoutStale_; }
  /// The topmost pointer target at a screen point, or nullptr.
  GameObject* TargetAt(Vector2 screenPoint);
  bool IsOverControl(Vector2 screenPoint) { return TargetAt(screenPoint) != nullptr; }
  /// The button Submit would click now, or nullptr.
  Button* PrimaryButton();
  /// The BackAction Back would run now, or nullptr.
  BackAction* TopBackAction();
  /// The draw list of the last Render (or BuildDrawList).
  const std::vector<CanvasItem>& items() const { return items_; }
  void BuildDrawList();

 private:
  std::vector<Canvas*> SortedCanvases() const;
  /// Whether anyone sees this frame's canvas: a painter, or a trace that may watch it.
  bool Watched(Engine& engine) const;
  /// Every active object under the canvases, in draw order (topmost last).
  std::vector<GameObject*> DrawOrder() const;
  void HandleActions(Engine& engine);
  struct SpriteSource {
    std::filesystem::path file;
    int width = 0, height = 0;  // pixels, from the PNG's header; 0 when it could not be read
  };
  const SpriteSource& SpriteFile(const std::string& sprite);
  Engine& engine_;
  CanvasPainter* painter_ = nullptr;
  bool layoutStale_ = true;
  std::vector<CanvasItem> items_;
  Ref<GameObject> pressed_;  // target the primary pointer went down on
  Ref<Slider> dragging_;
  std::unordered_map<std::string, SpriteSource> spriteFiles_;
};

void RegisterUiComponents(TypeRegistry& types);
/// Registers the interface component types and adds the canvas module. After InstallRender: the
/// canvas draws over the 3D scene.
CanvasModule& InstallUi(Engine& engine);

}  // namespace fw
