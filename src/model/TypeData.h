#pragma once

#include <memory>
#include <variant>

// The content of a part, one class per kind with type data. The classes have
// no common base: the part object chooses by kind.
class TImageObjData;
class TPenObjData;
class TPaintObjData;
class TDrawObjData;
class TRecObjData;
class TTextObjData;
class TSoundObjData;
class TMidiObjData;
class TTableObjData;
class TExeObjData;
class TWMFObjData;
class TToolObjData;
class TShapeObjData;

using TTypeData = std::variant<std::monostate, std::unique_ptr<TImageObjData>, std::unique_ptr<TPenObjData>,
                               std::unique_ptr<TPaintObjData>, std::unique_ptr<TDrawObjData>,
                               std::unique_ptr<TRecObjData>, std::unique_ptr<TTextObjData>,
                               std::unique_ptr<TSoundObjData>, std::unique_ptr<TMidiObjData>,
                               std::unique_ptr<TTableObjData>, std::unique_ptr<TExeObjData>,
                               std::unique_ptr<TWMFObjData>, std::unique_ptr<TToolObjData>,
                               std::unique_ptr<TShapeObjData>>;
