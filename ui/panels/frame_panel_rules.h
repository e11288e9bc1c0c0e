#pragma once

#include "rules/update_rule.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QScrollArea;
class TButton_;
class TCheckBox_;
class TRuleBook;
class TText;
class TWrappedText;

// The rules panel: the book's rules, each with a tick that turns it on or off, a summary of what
// it matches and does, and a remove icon, beside a form that adds one. A rule the book refuses
// leaves the form as it is with the refusal below it. A book whose file can't be read says why
// and changes nothing: the file stays as it is. The panel reads the file again when it opens.
class TFramePanelRules : public QWidget {
  Q_OBJECT

public:
  static constexpr QSize DesignSize{740, 420};

  explicit TFramePanelRules(TRuleBook& aBook, QWidget* aParent = nullptr);

  // Fills the form with aRule, for the user to look at, change and add.
  void Propose(const TUpdateRule& aRule);

  TWrappedText* TextBookProblem;
  QScrollArea* VertScrollBoxRules;
  TWrappedText* TextNoRules;
  QWidget* LayoutRuleForm;
  QLineEdit* EditRuleName;
  QLineEdit* EditRuleKbs;
  QLineEdit* EditRuleTitle;
  QLineEdit* EditRuleCategories;
  TCheckBox_* CheckBoxRuleDrivers;
  TCheckBox_* CheckBoxRuleOptional;
  QLineEdit* EditRuleDays;
  QComboBox* ComboBoxRuleAction;
  TButton_* ButtonAddRule;
  TWrappedText* TextRuleProblem;

private:
  // The rule the form describes.
  TUpdateRule FormRule() const;
  void CreateRuleList();
  void CreateRuleForm();
  // The form's next row: its caption at the left, aField filling the rest; answers aField.
  template <class TField> TField* FormRow(const char* aName, const QString& aCaptionKey);
  // The rows anew, from the book as it is.
  void ShowRules();
  void AddRuleRow(const TUpdateRule& aRule, bool aWritable);
  void ButtonAddRuleClick(QObject* aSender);
  void ShowProblem(const QString& aProblem);

  TRuleBook& FBook;
  QWidget* FRules;
};
