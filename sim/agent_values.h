#pragma once

#include "agent_faults.h"
#include "wua/WUApiLib_TLB.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <mutex>

namespace sim {

constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
constexpr HRESULT E_POINTER = HRESULT(0x80004003);
constexpr HRESULT WU_E_NOT_SUPPORTED = HRESULT(0x80240037);
constexpr HRESULT WU_E_INVALIDINDEX = HRESULT(0x80240007);
constexpr HRESULT WU_E_INVALID_OPERATION = HRESULT(0x80240036);

// A read-only collection of agent objects: Count and Item, with the agent's index check.
template <class TInterface, class TItem, TInterfaceName aInterface>
class TSimList : public TInterface, public TAgentObject {
public:
  explicit TSimList(TFaults aFaults, QList<std::shared_ptr<TItem>> aItems = {})
      : TAgentObject(std::move(aFaults), aInterface.Text), FItems(std::move(aItems)) {}
  int Count() override {
    Enter("Count");
    return int(FItems.size());
  }
  std::shared_ptr<TItem> Item(int aIndex) override {
    Enter("Item");
    if (aIndex < 0 || aIndex >= FItems.size())
      throw EOleSysError(WU_E_INVALIDINDEX);
    return FItems.at(aIndex);
  }

private:
  QList<std::shared_ptr<TItem>> FItems;
};

class TSimStringCollection : public IStringCollection, public TAgentObject {
public:
  TSimStringCollection(TFaults aFaults, QStringList aTexts)
      : TAgentObject(std::move(aFaults), "IStringCollection"), FTexts(std::move(aTexts)) {}
  TSimStringCollection(TFaults aFaults, const QJsonArray& aTexts)
      : TSimStringCollection(std::move(aFaults), QStringList()) {
    for (const QJsonValue& lText : aTexts)
      FTexts << lText.toString();
  }
  int Count() override {
    Enter("Count");
    return int(FTexts.size());
  }
  QString Item(int aIndex) override {
    Enter("Item");
    if (aIndex < 0 || aIndex >= FTexts.size())
      throw EOleSysError(WU_E_INVALIDINDEX);
    return FTexts.at(aIndex);
  }

private:
  QStringList FTexts;
};

class TSimIdentity : public IUpdateIdentity, public TAgentObject {
public:
  TSimIdentity(TFaults aFaults, QString aUpdateId, int aRevision)
      : TAgentObject(std::move(aFaults), "IUpdateIdentity"), FUpdateId(std::move(aUpdateId)),
        FRevision(aRevision) {}
  QString UpdateID() override {
    Enter("UpdateID");
    return FUpdateId;
  }
  int RevisionNumber() override {
    Enter("RevisionNumber");
    return FRevision;
  }

private:
  QString FUpdateId;
  int FRevision;
};

class TSimCategory : public ICategory, public TAgentObject {
public:
  TSimCategory(TFaults aFaults, QJsonObject aCategory)
      : TAgentObject(std::move(aFaults), "ICategory"), FCategory(std::move(aCategory)) {}
  QString Name() override { return Field("Name", "name"); }
  QString CategoryID() override { return Field("CategoryID", "id"); }
  QString Type() override { return Field("Type", "type"); }

private:
  QString Field(const char* aMember, const char* aField) {
    Enter(aMember);
    return FCategory.value(aField).toString();
  }

  QJsonObject FCategory;
};

using TSimCategoryCollection = TSimList<ICategoryCollection, ICategory, "ICategoryCollection">;
std::shared_ptr<ICategoryCollection> MakeCategories(const TFaults& aFaults,
                                                    const QJsonArray& aCategories);

class TSimDownloadContent : public IUpdateDownloadContent, public TAgentObject {
public:
  TSimDownloadContent(TFaults aFaults, QString aUrl)
      : TAgentObject(std::move(aFaults), "IUpdateDownloadContent"), FUrl(std::move(aUrl)) {}
  QString DownloadUrl() override {
    Enter("DownloadUrl");
    return FUrl;
  }

private:
  QString FUrl;
};

using TSimDownloadContentCollection =
    TSimList<IUpdateDownloadContentCollection, IUpdateDownloadContent,
             "IUpdateDownloadContentCollection">;

class TSimUpdateException : public IUpdateException, public TAgentObject {
public:
  TSimUpdateException(TFaults aFaults, HRESULT aHResult, QString aMessage)
      : TAgentObject(std::move(aFaults), "IUpdateException"), FHResult(aHResult),
        FMessage(std::move(aMessage)) {}
  HRESULT HResult() override {
    Enter("HResult");
    return FHResult;
  }
  QString Message() override {
    Enter("Message");
    return FMessage;
  }

private:
  HRESULT FHResult;
  QString FMessage;
};

using TSimUpdateExceptionCollection =
    TSimList<IUpdateExceptionCollection, IUpdateException, "IUpdateExceptionCollection">;

// The agent's update collection: writable as "Microsoft.Update.UpdateColl" makes it, read-only
// (WU_E_NOT_SUPPORTED) where the agent says so, as for a job's updates. Jobs take a copy of it
// when they start, as the agent does, and it may be read from the agent's threads.
class TSimUpdateCollection : public IUpdateCollection, public TAgentObject {
public:
  enum TAccess { caWritable, caReadOnly };
  explicit TSimUpdateCollection(TFaults aFaults, QList<std::shared_ptr<IUpdate>> aUpdates = {},
                                TAccess aAccess = caWritable)
      : TAgentObject(std::move(aFaults), "IUpdateCollection"), FUpdates(std::move(aUpdates)),
        FAccess(aAccess) {}
  int Count() override;
  std::shared_ptr<IUpdate> Item(int aIndex) override;
  int Add(const std::shared_ptr<IUpdate>& aUpdate) override;
  void Clear() override;
  void RemoveAt(int aIndex) override;
  // The updates as they are now, for the agent's own work.
  QList<std::shared_ptr<IUpdate>> Snapshot();

private:
  void CheckWritable() const;

  std::mutex FMutex;
  QList<std::shared_ptr<IUpdate>> FUpdates;
  TAccess FAccess;
};

// HRESULT text of the profile ("0x80070643") as a number.
inline HRESULT HResultOf(const QJsonValue& aText) {
  return HRESULT(aText.toString().toUInt(nullptr, 16));
}

} // namespace sim
