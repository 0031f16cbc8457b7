#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <functional>

#include "engine/plan/financial_plan.h"
#include "ui/controls/anchored_date_field.h"
#include "ui/controls/app_reorderable_list.h"
#include "ui/controls/percentage_composition_field.h"
#include "ui/controls/plan_owner_dropdown.h"
#include "ui/controls/year_range_selector.h"
#include "ui/text/plain_label.h"
#include "ui/theme/app_theme.h"

// Each control drawn in both themes and with the largest text, at one and two device pixels per
// pixel. The pictures go to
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

void save(QWidget& widget, const std::string& variant) {
  const QString folder = qEnvironmentVariable("KESTROVA_CONTROL_SHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  for (const int scale : {1, 2}) {
    QPixmap picture(widget.size() * scale);
    picture.setDevicePixelRatio(scale);
    widget.render(&picture);
    picture.save(folder + QStringLiteral("/%1@%2x.png").arg(QString::fromStdString(variant)).arg(scale));
  }
}

// Shows `build`'s control in a window of its own size, themed, and checks and saves it.
void shoot(const std::string& name, const std::function<QWidget*(QWidget* window)>& build,
           const std::function<void(QWidget* control)>& afterShow = {}) {
  struct Look {
    std::string name;
    AppTheme theme;
  };
  const Look looks[] = {{"light", AppTheme::light(SchemeVariant::tonalSpot, seed)},
                        {"dark", AppTheme::dark(SchemeVariant::tonalSpot, seed)},
                        {"largest-text", AppTheme::light(SchemeVariant::tonalSpot, seed, 1.4)}};
  for (const Look& look : looks) {
    const AppTheme& theme = look.theme;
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
    if (afterShow) afterShow(control);
    const std::string variant = name + "-" + look.name;
    for (const std::string& fault : layoutFaults(window)) ADD_FAILURE() << variant << ": " << fault;
    save(window, variant);
    if (QWidget* dialog = window.findChild<QDialog*>()) {
      for (const std::string& fault : layoutFaults(*dialog)) ADD_FAILURE() << variant << " dialog: " << fault;
      save(*dialog, variant + "-dialog");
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

TEST(ControlShotsTest, DatePickerDialog) {
  shoot(
      "date-picker",
      [](QWidget* window) {
        return new DatePickerField({.key = "date", .label = "Date", .valueText = "2031-07-01"}, window);
      },
      [](QWidget* control) { openDatePicker(control, QDate(2031, 7, 1), QDate(1950, 1, 1), QDate(2100, 1, 1), {}); });
}

TEST(ControlShotsTest, PlanOwnerDropdown) {
  shoot("owner-dropdown", [](QWidget* window) {
    return new PlanOwnerDropdown(PlanOwnerOptions::fromUserContext(&couple), OwnerSelection::of("ben"), {}, 180,
                                 window);
  });
  shoot(
      "owner-dropdown-focused",
      [](QWidget* window) {
        return new PlanOwnerDropdown(PlanOwnerOptions::fromUserContext(&couple), OwnerSelection::joint(), {}, 180,
                                     window);
      },
      [](QWidget* control) {
        // As a user does, with Tab: the keyboard's focus draws the ring.
        QApplication::setActiveWindow(control->window());
        QTest::keyClick(control->window(), Qt::Key_Tab);
        ASSERT_TRUE(static_cast<PlanOwnerDropdown*>(control)->dropdown()->hasFocus());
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

TEST(ControlShotsTest, YearRangeSelector) {
  const auto build = [](QWidget* window) {
    auto* selector = new YearRangeSelector(
        {.minYear = 2026,
         .maxYear = 2060,
         .startYear = 2031,
         .endYear = 2040,
         .yearLabel = [](int64_t year) { return QStringLiteral("%1 (age %2)").arg(year).arg(year - 1968); }},
        window);
    selector->setFixedWidth(460);
    return selector;
  };
  shoot("year-range", build);
  shoot("year-range-hover", build, [](QWidget* control) {
    auto* slider = static_cast<YearRangeSelector*>(control)->slider();
    QTest::mouseMove(slider, QPoint(slider->width() - 20, slider->height() / 2));
  });
  shoot("year-range-dragging", build, [](QWidget* control) {
    auto* slider = static_cast<YearRangeSelector*>(control)->slider();
    slider->setFocus();
    QTest::mousePress(slider, Qt::LeftButton, {}, slider->thumbCentre(RangeSlider::Thumb::high).toPoint());
  });
  shoot("year-range-one-year", [](QWidget* window) {
    return new YearRangeSelector({.minYear = 2040, .maxYear = 2040, .startYear = 2040, .endYear = 2040}, window);
  });
}

}  // namespace
}  // namespace kestrova::ui
