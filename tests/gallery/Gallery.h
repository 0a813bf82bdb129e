#pragma once

#include <QSize>

#include <functional>
#include <string>

class QWidget;

// The gallery: every window, panel and sheet rendered offscreen in English and in Korean to
// <build folder>/gallery/<lang>/<name>.png, for people to look at. A test folder links quorvel_gallery
// (which brings the rendering test) and registers each view with one line:
//
//     QUORVEL_GALLERY_VIEW("passwordVC", [] { return new PasswordViewController(...); });
//
// The maker runs after the language is set and returns a new parentless widget; the gallery owns it
// and drops it before the next maker runs. Each view is made once per language: a maker starts from
// state of its own, so that nothing the previous rendering left shows in the next.
// The rendering test fails for a view that shows a translation key instead of its text.
namespace quorvel::gallery {

using Maker = std::function<QWidget*()>;

// `size` fixes the widget's size; an empty one takes its size hint.
bool add(std::string name, Maker make, QSize size = {});

} // namespace quorvel::gallery

#define QUORVEL_GALLERY_CONCAT_(a, b) a##b
#define QUORVEL_GALLERY_CONCAT(a, b) QUORVEL_GALLERY_CONCAT_(a, b)
#define QUORVEL_GALLERY_VIEW(...) \
    [[maybe_unused]] static const bool QUORVEL_GALLERY_CONCAT(galleryView_, __COUNTER__) = ::quorvel::gallery::add(__VA_ARGS__)
