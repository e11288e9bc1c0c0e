#pragma once

#include "wua/WUApiLib_TLB.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <mutex>

namespace sim {

constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
constexpr HRESULT WU_E_INVALIDINDEX = HRESULT(0x80240007);

// A read-only collection of agent objects: Count and Item, with the agent's index check.
template <class TInterface, class TItem> class TSimList : public TInterface {
public:
  explicit TSimList(QList<std::shared_ptr<TItem>> aItems = {}) : FItems(std::move(aItems)) {}
  int Count() override { return int(FItems.size()); }
  std::shared_ptr<TItem> Item(int aIndex) override {
    if (aIndex < 0 || aIndex >= FItems.size())
      throw EOleSysError(WU_E_INVALIDINDEX);
    return FItems.at(aIndex);
  }

private:
  QList<std::shared_ptr<TItem>> FItems;
};

class TSimStringCollection : public IStringCollection {
public:
  explicit TSimStringCollection(const QJsonArray& aTexts) {
    for (const QJsonValue& lText : aTexts)
      FTexts << lText.toString();
  }
  int Count() override { return int(FTexts.size()); }
  QString Item(int aIndex) override {
    if (aIndex < 0 || aIndex >= FTexts.size())
      throw EOleSysError(WU_E_INVALIDINDEX);
    return FTexts.at(aIndex);
  }

private:
  QStringList FTexts;
};

class TSimIdentity : public IUpdateIdentity {
public:
  TSimIdentity(QString aUpdateId, int aRevision)
      : FUpdateId(std::move(aUpdateId)), FRevision(aRevision) {}
  QString UpdateID() override { return FUpdateId; }
  int RevisionNumber() override { return FRevision; }

private:
  QString FUpdateId;
  int FRevision;
};

class TSimCategory : public ICategory {
public:
  explicit TSimCategory(QJsonObject aCategory) : FCategory(std::move(aCategory)) {}
  QString Name() override { return FCategory.value("name").toString(); }
  QString CategoryID() override { return FCategory.value("id").toString(); }
  QString Type() override { return FCategory.value("type").toString(); }

private:
  QJsonObject FCategory;
};

using TSimCategoryCollection = TSimList<ICategoryCollection, ICategory>;
std::shared_ptr<ICategoryCollection> MakeCategories(const QJsonArray& aCategories);

class TSimDownloadContent : public IUpdateDownloadContent {
public:
  explicit TSimDownloadContent(QString aUrl) : FUrl(std::move(aUrl)) {}
  QString DownloadUrl() override { return FUrl; }

private:
  QString FUrl;
};

using TSimDownloadContentCollection =
    TSimList<IUpdateDownloadContentCollection, IUpdateDownloadContent>;

class TSimUpdateException : public IUpdateException {
public:
  TSimUpdateException(HRESULT aHResult, QString aMessage)
      : FHResult(aHResult), FMessage(std::move(aMessage)) {}
  HRESULT HResult() override { return FHResult; }
  QString Message() override { return FMessage; }

private:
  HRESULT FHResult;
  QString FMessage;
};

using TSimUpdateExceptionCollection = TSimList<IUpdateExceptionCollection, IUpdateException>;

// The agent's writable update collection ("Microsoft.Update.UpdateColl"). Jobs take a copy of
// it when they start, as the agent does, and it may be read from the agent's threads.
class TSimUpdateCollection : public IUpdateCollection {
public:
  TSimUpdateCollection() = default;
  explicit TSimUpdateCollection(QList<std::shared_ptr<IUpdate>> aUpdates)
      : FUpdates(std::move(aUpdates)) {}
  int Count() override;
  std::shared_ptr<IUpdate> Item(int aIndex) override;
  int Add(const std::shared_ptr<IUpdate>& aUpdate) override;
  void Clear() override;
  void RemoveAt(int aIndex) override;
  QList<std::shared_ptr<IUpdate>> Snapshot();

private:
  std::mutex FMutex;
  QList<std::shared_ptr<IUpdate>> FUpdates;
};

// HRESULT text of the profile ("0x80070643") as a number.
inline HRESULT HResultOf(const QJsonValue& aText) {
  return HRESULT(aText.toString().toUInt(nullptr, 16));
}

} // namespace sim
