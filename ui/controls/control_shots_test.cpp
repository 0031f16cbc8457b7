#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <functional>

#include "engine/plan/financial_plan.h"
#include "ui/controls/anchored_date_field.h"
#include "ui/controls/app_reorderable_list.h"
#include "ui/controls/percentage_composition_field.h"
#include "ui/controls/plain_label.h"
#include "ui/theme/app_theme.h"

// Each control drawn in both themes at one and two device pixels per pixel. The pictures go to
// the folder KESTROVA_CONTROL_SHOTS names, for a person to look at; every run checks that no
// part of a control is cut off by its window or lies over another part.
namespace kestrova::ui {
namespace {

using engine::DateTime;

constexpr QRgb seed = 0xFF3B6EA5;

std::vector<std::string> layoutFaults(const QWidget& window) {
  std::vector<std::string> faults;
  const QRect bounds = window.rect();
  const auto shownChildren = [&window](const QWidget* parent) {
    std::vector<const QWidget*> children;
    for (const QObject* object : parent->children()) {
      const auto* child = qobject_cast<const QWidget*>(object);
      if (child && !child->isWindow() && child->isVisibleTo(&window) && !child->size().isEmpty()) {
        children.push_back(child);
      }
    }
    return children;
  };
  std::function<void(const QWidget*)> walk = [&](const QWidget* parent) {
    const auto children = shownChildren(parent);
    for (size_t i = 0; i < children.size(); ++i) {
      const QRect shown(children[i]->mapTo(&window, QPoint(0, 0)), children[i]->size());
      if (!bounds.contains(shown)) faults.push_back(children[i]->objectName().toStdString() + " is cut off");
      for (size_t j = i + 1; j < children.size(); ++j) {
        if (children[i]->geometry().intersects(children[j]->geometry()) &&
            !children[j]->testAttribute(Qt::WA_TransparentForMouseEvents)) {
          faults.push_back(children[i]->objectName().toStdString() + " overlaps " +
                           children[j]->objectName().toStdString());
        }
      }
      walk(children[i]);
    }
  };
  walk(&window);
  return faults;
}

// Shows `build`'s control in a window of its own size, themed, and checks and saves it.
void shoot(const std::string& name, const std::function<QWidget*(QWidget* window)>& build) {
  const QString folder = qEnvironmentVariable("KESTROVA_CONTROL_SHOTS");
  for (const bool dark : {false, true}) {
    const AppTheme theme =
        dark ? AppTheme::dark(SchemeVariant::tonalSpot, seed) : AppTheme::light(SchemeVariant::tonalSpot, seed);
    // As the app does: the palette and the style sheet are the application's.
    qApp->setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet());
    QWidget window;
    window.setAutoFillBackground(true);
    QWidget* control = build(&window);
    control->move(16, 16);
    window.show();
    QApplication::processEvents();
    control->adjustSize();
    window.resize(control->width() + 32, control->height() + 32);
    QApplication::processEvents();
    const std::string variant = name + (dark ? "-dark" : "-light");
    for (const std::string& fault : layoutFaults(window)) ADD_FAILURE() << variant << ": " << fault;
    if (folder.isEmpty()) continue;
    QDir().mkpath(folder);
    for (const int scale : {1, 2}) {
      QPixmap picture(window.size() * scale);
      picture.setDevicePixelRatio(scale);
      window.render(&picture);
      picture.save(folder + QStringLiteral("/%1@%2x.png").arg(QString::fromStdString(variant)).arg(scale));
    }
  }
  qApp->setStyleSheet(QString());
  qApp->setPalette(QPalette());
}

const engine::UserAccountContext couple{
    .users = {{.id = "ana", .name = "Ana", .birthYear = 1970, .birthMonth = 3},
              {.id = "ben", .name = "Benedict Alexander", .birthYear = 1975, .birthMonth = 11}}};

engine::FinancialPlanPtr plan() {
  return std::make_shared<const engine::FinancialPlan>(
      engine::FinancialPlan::empty("plan", "Plan", DateTime::utc(2025, 1, 1), DateTime::utc(2065, 12, 31)));
}

TEST(ControlShotsTest, AnchoredDateField) {
  const auto ignore = [](auto, auto) {};
  const auto quiet = [](std::string_view, const std::exception_ptr&) {};
  shoot("anchored-date-on-date", [&](QWidget* window) {
    return new AnchoredDateField(QStringLiteral("Start date"),
                                 {.date = DateTime::utc(2031, 7, 1), .plan = plan(), .userContext = couple}, ignore,
                                 window, quiet);
  });
  shoot("anchored-date-linked", [&](QWidget* window) {
    return new AnchoredDateField(QStringLiteral("End date"),
                                 {.anchor = engine::RetirementAnchor{"ben", -4}, .plan = plan(), .userContext = couple},
                                 ignore, window, quiet);
  });
  shoot("anchored-date-unresolved", [&](QWidget* window) {
    return new AnchoredDateField(QStringLiteral("End date"),
                                 {.anchor = engine::RetirementAnchor{"zoe", 6}, .plan = plan(), .userContext = couple},
                                 ignore, window, quiet);
  });
  shoot("anchored-date-no-users", [&](QWidget* window) {
    return new AnchoredDateField(QStringLiteral("Start date"), {.plan = plan()}, ignore, window, quiet);
  });
}

TEST(ControlShotsTest, PercentageCompositionField) {
  const std::vector<CompositionEntry> entries{{"stock", "Stock"}, {"bond", "Bond"}, {"cash", "Cash"}};
  shoot("composition-complete", [&](QWidget* window) {
    return new PercentageCompositionField({.entries = entries, .values = {{"stock", 60}, {"bond", 30}, {"cash", 10}}},
                                          window);
  });
  shoot("composition-incomplete", [&](QWidget* window) {
    return new PercentageCompositionField(
        {.entries = {{"us", "US total stock market with a long name"}, {"intl", "International"}},
         .values = {{"us", 55.5}, {"intl", 30}}},
        window);
  });
}

TEST(ControlShotsTest, AppReorderableList) {
  for (const bool alignTop : {false, true}) {
    shoot(alignTop ? "reorderable-list-top" : "reorderable-list", [&](QWidget* window) {
      AppReorderableList<std::string>::Options options{
          .keyOf = [](const std::string& name) { return name; },
          .itemBuilder =
              [alignTop](const std::string& name) {
                auto* label = plainLabel(QString::fromStdString(name));
                if (alignTop) label->setText(label->text() + QStringLiteral("\nA second line of detail"));
                return label;
              },
          .leadingBuilder = [](const std::string&) { return plainLabel(QStringLiteral("•")); },
          .alignTop = alignTop};
      auto* list = new AppReorderableList<std::string>({"Taxable", "Tax-deferred", "Tax-free"}, options, window);
      list->setFixedWidth(320);
      return list;
    });
  }
}

}  // namespace
}  // namespace kestrova::ui
