#include "voradacomm/threat_categories.h"

namespace lumpath {

CategoryCodeSet MakeAnnoyCategoryCodes() {
  return {u"PUAPP", u"JOKE", u"MLAPP", u"TRCKW", u"TPSQT", u"PPCNA"};
}

CategoryCodeSet MakeIdentityCategoryCodes() {
  return {u"MLWR", u"MBCHG", u"RMTA", u"PHISH", u"BDOOR", u"ISTLR", u"DIAL", u"DLDR", u"SPWR"};
}

CategoryCodeSet MakeShoppingCategoryCodes() { return {u"CTFGS", u"RCGS", u"REPLC"}; }

CategoryCodeSet MakeComputerCategoryCodes() {
  return {u"COHD", u"ADWR", u"VIRUS", u"WORM", u"SRISK", u"BREXP", u"MLWR", u"MBCHG", u"HEUR"};
}

}  // namespace lumpath
