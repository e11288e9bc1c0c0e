// The agent's interfaces as the program declares them (mingw-w64's <wuapi.h> and wuapi_later.h)
// against the real agent's, as Microsoft's metadata describes them (data/wua-vtables.tsv, made
// into lists at build time by agent_interfaces.cmake): each interface's id, each method's slot in
// the vtable, and no method more. A wrong slot would call another method of the real agent than
// the one the program means, and a wrong id would find no interface.

#include "agent_interfaces.h"
#include "check.h"
#include "wua/com/wuapi_later.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr int NotVirtual = -1;
constexpr int NotDeclared = -2;

// With mingw-w64's (Itanium) C++ ABI, a pointer to a virtual member function holds 1 + the
// method's byte offset in the vtable, and no adjustment of the object in single inheritance.
template <class TMember> int SlotOf(TMember aMember) {
  struct {
    std::ptrdiff_t Pointer;
    std::ptrdiff_t Adjustment;
  } lParts;
  static_assert(sizeof(aMember) == sizeof(lParts));
  std::memcpy(&lParts, &aMember, sizeof(lParts));
  if (lParts.Pointer % 2 != 1 || lParts.Adjustment != 0)
    return NotVirtual;
  return int((lParts.Pointer - 1) / std::ptrdiff_t(sizeof(void*)));
}

// A method that a class derived from an interface adds takes the slot after the interface's last.
template <class TInterface> struct TNext : TInterface { virtual void Next() = 0; };
template <class TInterface> int SlotCount() {
  return SlotOf(&TNext<TInterface>::Next);
}

std::string Text(const GUID& aId) {
  char lText[37];
  std::snprintf(lText, sizeof(lText), "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                aId.Data1, aId.Data2, aId.Data3, aId.Data4[0], aId.Data4[1], aId.Data4[2],
                aId.Data4[3], aId.Data4[4], aId.Data4[5], aId.Data4[6], aId.Data4[7]);
  return lText;
}

std::string SlotText(int aSlot) {
  if (aSlot == NotVirtual)
    return "not virtual";
  if (aSlot == NotDeclared)
    return "not declared";
  return "slot " + std::to_string(aSlot);
}

// Every difference found, told at once.
class TDifferences {
public:
  void Compare(const std::string& aWhat, const std::string& aActual, const std::string& aExpected) {
    if (aActual != aExpected)
      FLines += "\n  " + aWhat + ": " + aActual + ", the agent's " + aExpected;
  }
  void Check(const char* aFile, int aLine) const {
    if (!FLines.empty())
      check::Fail(aFile, aLine, "the declarations differ from the agent's:" + FLines);
  }

private:
  std::string FLines;
};

} // namespace

// A method the declaration lacks (or declares twice) has no slot.
#define CORVALLE_SLOT_OF(aInterface, aMethod)                                                      \
  []<class TInterface = aInterface>() {                                                            \
    if constexpr (requires { &TInterface::aMethod; })                                              \
      return SlotOf(&TInterface::aMethod);                                                         \
    else                                                                                           \
      return NotDeclared;                                                                          \
  }                                                                                                \
  ()

TEST_CASE(InterfaceIdsAreTheAgents) {
  TDifferences lDifferences;
#define CORVALLE_COMPARE_IID(aInterface, aIid, aSlots)                                             \
  lDifferences.Compare("__uuidof(" #aInterface ")", Text(__uuidof(aInterface)), aIid);             \
  lDifferences.Compare("IID_" #aInterface, Text(IID_##aInterface), aIid);
  CORVALLE_AGENT_INTERFACES(CORVALLE_COMPARE_IID)
  lDifferences.Check(__FILE__, __LINE__);
}

TEST_CASE(MethodsSitInTheAgentsSlots) {
  TDifferences lDifferences;
#define CORVALLE_COMPARE_SLOT(aInterface, aMethod, aSlot)                                          \
  lDifferences.Compare(#aInterface "::" #aMethod, SlotText(CORVALLE_SLOT_OF(aInterface, aMethod)), \
                       SlotText(aSlot));
  CORVALLE_AGENT_METHODS(CORVALLE_COMPARE_SLOT)
  lDifferences.Check(__FILE__, __LINE__);
}

// With each of the agent's methods in its slot, an interface of as many slots has no other.
TEST_CASE(InterfacesHaveNoMethodTheAgentLacks) {
  TDifferences lDifferences;
#define CORVALLE_COMPARE_COUNT(aInterface, aIid, aSlots)                                           \
  lDifferences.Compare(#aInterface " slots", std::to_string(SlotCount<aInterface>()),              \
                       std::to_string(aSlots));
  CORVALLE_AGENT_INTERFACES(CORVALLE_COMPARE_COUNT)
#define CORVALLE_COMPARE_EMPTY(aInterface, aBase)                                                  \
  lDifferences.Compare(#aInterface " slots (as many as " #aBase "'s)",                             \
                       std::to_string(SlotCount<aInterface>()),                                    \
                       std::to_string(SlotCount<aBase>()));
  CORVALLE_AGENT_EMPTY(CORVALLE_COMPARE_EMPTY)
  lDifferences.Check(__FILE__, __LINE__);
}
