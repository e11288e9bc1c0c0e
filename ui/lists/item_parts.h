#pragma once

// The "part.property" names of the rows' templates: writing one on a row sets that property of
// the part of that name, and reading it gives back what was written.

#include <QString>

namespace ItemPart {

inline const QString TitleText = QStringLiteral("text_title.text");
inline const QString CategoryText = QStringLiteral("text_category.text");
inline const QString CategoryVisible = QStringLiteral("text_category.visible");
inline const QString KBText = QStringLiteral("text_kb.text");
inline const QString KBVisible = QStringLiteral("text_kb.visible");
inline const QString KBOnClick = QStringLiteral("text_kb.onclick");
inline const QString DateText = QStringLiteral("text_date.text");
inline const QString SizeText = QStringLiteral("text_size.text");
inline const QString StatusText = QStringLiteral("text_status.text");
inline const QString StatusFontSize = QStringLiteral("text_status.textsettings.font.size");
inline const QString StatusHorzAlign = QStringLiteral("text_status.textsettings.horzalign");
inline const QString CountText = QStringLiteral("text_count.text");
inline const QString UrlText = QStringLiteral("text_url.text");
inline const QString UrlVisible = QStringLiteral("text_url.visible");
inline const QString UrlOnClick = QStringLiteral("text_url.onclick");
inline const QString ClientApplicationIdText = QStringLiteral("text_clientapplicationid.text");
inline const QString CheckBoxChecked = QStringLiteral("checkbox.checked");
inline const QString CheckBoxEnabled = QStringLiteral("checkbox.enabled");
inline const QString CheckBoxOnClick = QStringLiteral("checkbox.onclick");
inline const QString CheckBoxIconChecked = QStringLiteral("checkbox.iconchecked");
inline const QString CheckBoxIconUnchecked = QStringLiteral("checkbox.iconunchecked");
inline const QString InformationIconData = QStringLiteral("icon_information.icondata");
inline const QString InformationEnabled = QStringLiteral("icon_information.enabled");
inline const QString InformationOnClick = QStringLiteral("icon_information.onclick");
inline const QString ExpandIconData = QStringLiteral("icon_expand.icondata");
inline const QString ExpandOnClick = QStringLiteral("icon_expand.onclick");
inline const QString StatusIconData = QStringLiteral("icon_status.icondata");
inline const QString StatusIconVisible = QStringLiteral("icon_status.visible");
inline const QString OperationIconData = QStringLiteral("icon_operation.icondata");
inline const QString ProgressValue = QStringLiteral("progressbar_status.value");
inline const QString ProgressStyle = QStringLiteral("progressbar_status.style");
inline const QString ProgressVisible = QStringLiteral("progressbar_status.visible");
inline const QString BackgroundCorners = QStringLiteral("background.corners");

} // namespace ItemPart
