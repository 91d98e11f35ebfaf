// The form window itself: its top-level window and client area, the form's properties
// applied to them, and what the user does to the window handed to the model.
#include "frontend/qt/form_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "frontend/qt/drawn_text.h"
#include "frontend/qt/menu_shortcuts.h"
#include "frontend/qt/qt_convert.h"

namespace frontend::qt {

using platform::com::equalsNoCase;
using platform::ui::Control;
using platform::ui::ControlType;
using platform::ui::MenuControl;

// ================================================================ the window

class WindowWidget : public QWidget {
 public:
  explicit WindowWidget(FormWindow* owner) : QWidget(nullptr, Qt::Window), owner_(owner) {}
  void release() { owner_ = nullptr; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (!owner_) return;
    owner_->layoutWindow();
    owner_->userResized();
  }
  void closeEvent(QCloseEvent* e) override {
    // The model decides: it hides or unloads the form, or refuses, and the window follows.
    // A close the model allowed is accepted, so that Qt knows when the last window closed.
    e->setAccepted(owner_ ? owner_->userClose() : true);
  }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (owner_ && e->type() == QEvent::WindowStateChange) owner_->userWindowState();
    // The window the user turns to owns what comes next.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() &&
        !testAttribute(Qt::WA_ShowWithoutActivating))
      FormWindow::lastShown() = this;
  }
  void keyPressEvent(QKeyEvent* e) override {
    // Enter and Escape that no control took press the form's default and cancel buttons.
    if (owner_ && e->modifiers() == Qt::NoModifier) {
      if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && owner_->pressButton("Default")) return;
      if (e->key() == Qt::Key_Escape && owner_->pressButton("Cancel")) return;
    }
    QWidget::keyPressEvent(e);
  }

 private:
  FormWindow* owner_;
};

namespace {

// The client area: the form's background, and the form's own right-button release.
class ClientWidget : public QWidget {
 public:
  ClientWidget(QWidget* parent, FormWindow* owner) : QWidget(parent), owner_(owner) {
    setAutoFillBackground(true);
    new DrawnControls(this);
  }
  void release() { owner_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    DrawnControls::paintIn(this, p, e->rect());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (owner_ && e->button() == Qt::RightButton) {
      owner_->userMouseUp(owner_->form(), this, e->position());
      return;
    }
    QWidget::mouseReleaseEvent(e);
  }
  void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }

 private:
  FormWindow* owner_;
};

}  // namespace

// ================================================================ FormWindow

FormWindow::FormWindow(platform::ui::Form& form) : form_(form) {
  window_ = new WindowWidget(this);
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  client_ = new ClientWidget(window_, this);
  if (form_.hasMenuBar()) {
    menuBar_ = new QMenuBar(window_);
    menuBar_->setNativeMenuBar(false);  // the model counts the menu bar into the window's height
  }
  form_.addObserver(this);
  for (const auto& c : form_.controls()) addView(*c);
  for (auto& c : form_.controls())
    if (!c->children().empty()) restack(c.get());
  restack(&form_);
  if (menuBar_) rebuildMenus();
  for (auto p : {"Caption", "BackColor", "MousePointer", "Enabled"}) applyFormProperty(p);
  applyWindowFlags();
  syncGeometry();
}

FormWindow::~FormWindow() {
  detach();
}

void FormWindow::detach() {
  if (detached_) return;
  detached_ = true;
  form_.removeObserver(this);
  for (Control* c : observed_) c->removeObserver(this);
  observed_.clear();
  waiting_.clear();
  for (auto& [c, v] : views_) v->detach();
  // The views themselves may be on the stack of the input that ended the window.
  for (auto& [c, v] : views_) {
    if (InputScope::active())
      v.release()->deleteLater();
    else
      v.reset();
  }
  views_.clear();
  actions_.clear();
  unfilled_.clear();
  if (window_) {
    window_->release();
    if (auto* cw = dynamic_cast<ClientWidget*>(client_.data())) cw->release();
    disposeObject(window_.data());
  }
  window_ = nullptr;
  client_ = nullptr;
  menuBar_ = nullptr;
}

QWidget* FormWindow::window() const {
  return window_;
}

ControlView* FormWindow::viewFor(const Control& control) const {
  auto it = views_.find(&control);
  return it == views_.end() ? nullptr : it->second.get();
}

QWidget* FormWindow::widgetFor(const Control& control) const {
  if (&control == &form_) return window_;
  ControlView* v = viewFor(control);
  return v ? v->widget() : nullptr;
}

// ---------------------------------------------------------------- model → window

void FormWindow::controlChanged(Control& control, std::string_view what) {
  if (detached_) return;
  if (&control == &form_) {
    applyFormProperty(what);
    return;
  }
  if (control.type() == ControlType::ImageList) {
    refreshTabStrips();
    return;
  }
  if (auto* m = dynamic_cast<MenuControl*>(&control)) {
    if (pendingEntry(*m)) {
      // Made from the model as it is then, when its menu opens; a shortcut needs it now.
      if (m->getProperty("Checked").toBool()) wereChecked_.insert(m);
      if (equalsNoCase(what, "Shortcut") && hasShortcut(*m)) actionFor(*m);
      return;
    }
    QAction* a = builtAction(*m);
    bool separatorNow = m->isSeparator();
    if (!a || (equalsNoCase(what, "Caption") && separatorNow != a->isSeparator())) {
      rebuildMenus();
      return;
    }
    if (a->isSeparator())
      a->setVisible(m->getProperty("Visible").toBool());
    else
      applyMenu(*m, a);
    if (m->container() == &form_ && equalsNoCase(what, "Visible")) updateMenuBar();
  }
}

void FormWindow::applyFormProperty(std::string_view what) {
  if (!window_) return;
  auto is = [&](const char* n) { return equalsNoCase(what, n); };
  if (is("Caption")) {
    window_->setWindowTitle(qs(form_.caption()));
  } else if (is("Width") || is("Height")) {
    if (!inUserResize_) syncGeometry();
  } else if (is("Left") || is("Top")) {
    if (form_.windowState() == platform::ui::kNormal)
      window_->move(twipsToPx(form_.left()), twipsToPx(form_.top()));
  } else if (is("BackColor")) {
    QPalette p = client_->palette();
    p.setColor(QPalette::Window, oleColor(form_.getProperty("BackColor").toLong()));
    client_->setPalette(p);
  } else if (is("MousePointer")) {
    Qt::CursorShape shape;
    if (cursorForPointer(form_.getProperty("MousePointer").toInteger(), shape))
      window_->setCursor(shape);
    else
      window_->unsetCursor();
  } else if (is("WindowState")) {
    applyWindowState();
  } else if (is("Enabled")) {
    window_->setEnabled(form_.getProperty("Enabled").toBool());
  } else if (is("BorderStyle") || is("MinButton") || is("MaxButton") || is("ControlBox")) {
    applyWindowFlags();
  }
}

void FormWindow::applyWindowFlags() {
  int border = form_.getProperty("BorderStyle").toInteger();
  bool controlBox = form_.getProperty("ControlBox").toBool();
  Qt::WindowFlags f = Qt::Window;
  if (border == 0) {
    f |= Qt::FramelessWindowHint;
  } else {
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (controlBox) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    bool sizable = border == 2 || border == 5;
    if (controlBox && form_.getProperty("MinButton").toBool() && border != 3 && border < 4)
      f |= Qt::WindowMinimizeButtonHint;
    if (controlBox && sizable && form_.getProperty("MaxButton").toBool() && border != 5)
      f |= Qt::WindowMaximizeButtonHint;
    if (border >= 4) f |= Qt::Tool;
  }
  if (window_->windowFlags() != f) {
    bool shown = window_->isVisible();
    window_->setWindowFlags(f);  // hides the window
    if (shown) window_->show();
  }
  syncGeometry();
}

void FormWindow::syncGeometry() {
  if (!window_ || detached_) return;
  QSize area(std::max(0, twipsToPx(form_.scaleWidth())), std::max(0, twipsToPx(form_.scaleHeight())));
  int border = form_.getProperty("BorderStyle").toInteger();
  applyingGeometry_ = true;
  if (form_.windowState() == platform::ui::kNormal) {
    QSize outer(area.width(), area.height() + menuBarHeight());
    bool fixed = border == 1 || border == 3 || border == 4;
    if (fixed) {
      window_->setFixedSize(outer);
    } else {
      window_->setMinimumSize(0, 0);
      window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      window_->resize(outer);
    }
  }
  layoutWindow();
  applyingGeometry_ = false;
}

void FormWindow::layoutWindow() {
  if (!window_) return;
  int mb = menuBarHeight();
  if (menuBar_) menuBar_->setGeometry(0, 0, window_->width(), mb);
  // The client area fills the window below the menu bar; syncGeometry sizes the window so
  // that this is the model's ScaleWidth x ScaleHeight.
  client_->setGeometry(0, mb, window_->width(), std::max(0, window_->height() - mb));
}

void FormWindow::applyWindowState() {
  if (!window_) return;
  int16_t s = form_.windowState();
  Qt::WindowStates want = s == platform::ui::kMinimized   ? Qt::WindowMinimized
                          : s == platform::ui::kMaximized ? Qt::WindowMaximized
                                                          : Qt::WindowNoState;
  if ((window_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) == want) return;
  applyingGeometry_ = true;
  window_->setWindowState(want);
  applyingGeometry_ = false;
  if (s == platform::ui::kNormal) syncGeometry();
  // The maximised size is known once the window system has applied it; the model may be
  // inside its own state change now, so it hears of it after this returns.
  if (s == platform::ui::kMaximized)
    QTimer::singleShot(0, this, [this] {
      if (!detached_ && form_.windowState() == platform::ui::kMaximized) tellMaximizedSize();
    });
}

void FormWindow::show(bool modal) {
  if (!window_ || detached_) return;
  Qt::WindowModality want = modal ? Qt::ApplicationModal : Qt::NonModal;
  if (window_->windowModality() != want) {
    bool shown = window_->isVisible();
    if (shown) window_->hide();  // modality changes only on a hidden window
    window_->setWindowModality(want);
  }
  syncGeometry();
  const bool first = !placed_;
  if (first) {
    placed_ = true;
    place();
  }
  applyWindowState();
  // A passing notice (a modeless window outside the taskbar) shows without taking the
  // keyboard from the window the user types in.
  const bool passive = !modal && !form_.getProperty("ShowInTaskbar").toBool();
  window_->setAttribute(Qt::WA_ShowWithoutActivating, passive);
  if (!window_->isVisible()) window_->show();
  // Only now is the window's frame known for sure.
  if (first) keepInsideScreen(window_);
  window_->raise();
  if (!passive) {
    window_->activateWindow();
    lastShown() = window_.data();
  }
}

void FormWindow::hide() {
  if (window_) window_->hide();
}

// ---------------------------------------------------------------- window → model

bool FormWindow::userClose() {
  if (detached_) return true;
  QPointer<FormWindow> alive(this);
  runGuarded(&form_, "Form_QueryUnload", [this] { form_.userClose(); });
  if (!alive || detached_) return true;  // unloaded
  return !form_.visible();               // hidden by its handlers, or refused
}

void FormWindow::tellMaximizedSize() {
  if (detached_ || !window_ || !(window_->windowState() & Qt::WindowMaximized)) return;
  QSize area(window_->width(), std::max(0, window_->height() - menuBarHeight()));
  float w = static_cast<float>(pxToTwips(area.width())) + 2 * platform::ui::kBorderTwips;
  float h = static_cast<float>(pxToTwips(area.height())) + platform::ui::kCaptionTwips +
            2 * platform::ui::kBorderTwips + (form_.hasMenuBar() ? platform::ui::kMenuBarTwips : 0.0f);
  runGuarded(&form_, "Form_Resize", [this, w, h] { form_.userMaximizedSize(w, h); });
}

void FormWindow::userResized() {
  if (detached_ || applyingGeometry_ || !window_ || !window_->isVisible()) return;
  // Maximised, the window system decides the size: the model lays the window out for it.
  if (window_->windowState() & Qt::WindowMaximized) {
    tellMaximizedSize();
    return;
  }
  if (window_->windowState() & (Qt::WindowMinimized | Qt::WindowFullScreen)) return;
  if (form_.windowState() != platform::ui::kNormal) return;
  QSize area(window_->width(), std::max(0, window_->height() - menuBarHeight()));
  if (area.width() == twipsToPx(form_.scaleWidth()) && area.height() == twipsToPx(form_.scaleHeight()))
    return;
  float nonClientW = 2 * platform::ui::kBorderTwips;
  float nonClientH = platform::ui::kCaptionTwips + 2 * platform::ui::kBorderTwips +
                     (form_.hasMenuBar() ? platform::ui::kMenuBarTwips : 0.0f);
  float w = static_cast<float>(pxToTwips(area.width())) + nonClientW;
  float h = static_cast<float>(pxToTwips(area.height())) + nonClientH;
  QPointer<FormWindow> alive(this);
  inUserResize_ = true;
  runGuarded(&form_, "Form_Resize", [this, w, h] { form_.userResize(w, h); });
  if (!alive || detached_) return;
  inUserResize_ = false;
  // A handler may have set another size; the window follows the model once Qt is done
  // with the user's resize.
  QTimer::singleShot(0, this, [this] {
    if (detached_ || !window_) return;
    QSize now(window_->width(), std::max(0, window_->height() - menuBarHeight()));
    if (now.width() != twipsToPx(form_.scaleWidth()) || now.height() != twipsToPx(form_.scaleHeight()))
      syncGeometry();
  });
}

void FormWindow::userWindowState() {
  if (detached_ || applyingGeometry_ || !window_) return;
  Qt::WindowStates ws = window_->windowState();
  int16_t s = (ws & Qt::WindowMinimized)   ? platform::ui::kMinimized
              : (ws & Qt::WindowMaximized) ? platform::ui::kMaximized
                                           : platform::ui::kNormal;
  if (s == form_.windowState()) return;
  QPointer<FormWindow> alive(this);
  runGuarded(&form_, "Form_Resize", [this, s] { form_.setWindowState(s); });
  if (!alive || detached_) return;
  if (s == platform::ui::kMaximized) tellMaximizedSize();
  // Restored: the window takes the size the model restored.
  if (s == platform::ui::kNormal) syncGeometry();
}

bool FormWindow::pressButton(const char* role) {
  if (detached_) return false;
  for (auto& c : form_.controls()) {
    if (c->type() != ControlType::CommandButton || !c->getProperty(role).toBool()) continue;
    if (!c->effectivelyVisible() || !c->enabled()) continue;
    Control* button = c.get();
    runGuarded(&form_, button->qualifiedName() + "_Click", [this, button] { form_.userClick(*button); });
    return true;
  }
  return false;
}

void FormWindow::userMouseUp(Control& control, QWidget* widget, QPointF pos) {
  if (detached_) return;
  (void)widget;
  auto x = static_cast<float>(pxToTwips(pos.x())), y = static_cast<float>(pxToTwips(pos.y()));
  Control* c = &control;
  runGuarded(&form_, control.qualifiedName() + "_MouseUp",
             [this, c, x, y] { form_.userMouseUp(*c, platform::ui::kRightButton, x, y); });
}

}  // namespace frontend::qt
