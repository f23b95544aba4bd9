/*
 * Supplies the built-in player classes as one block of ActionScript 2 source text, held in a
 * string literal and handed out as a view. The single function takes no input, keeps no state and
 * does no parsing, so it can be called at any time and in any order and gives the same text on
 * each call. The declarations lean on each other by name: a member's type may be a class that
 * appears further down, as when Object uses Function and MovieClip uses ContextMenu and TextField.
 * Names can therefore be resolved only once the whole text has been read.
 */
#include "compiler/player_classes.h"

namespace ascompiler {

// What the player of version 7 provides, written the way libraries write their own intrinsic
// files: the compiler checks against these (types exist, interfaces are implemented, members are
// inherited) and makes no code for them. Properties that are really getters are plain variables
// here; only their names and kinds matter to the checks.
std::string_view playerClassDeclarations() {
    return R"(
dynamic intrinsic class Object {
    var __proto__:Object;
    var constructor:Object;
    function Object(value);
    function addProperty(name:String, getter:Function, setter:Function):Boolean;
    function hasOwnProperty(name:String):Boolean;
    function isPropertyEnabled(name:String):Boolean;
    function isPrototypeOf(value:Object):Boolean;
    function toLocaleString():String;
    function toString():String;
    function unwatch(name:String):Boolean;
    function valueOf():Object;
    function watch(name:String, callback:Function, userData):Boolean;
    static function registerClass(name:String, theClass:Function):Boolean;
}
dynamic intrinsic class Function {
    var prototype:Object;
    function apply(thisObject:Object, argumentList:Array);
    function call(thisObject:Object);
}
dynamic intrinsic class Array {
    static var CASEINSENSITIVE:Number;
    static var DESCENDING:Number;
    static var NUMERIC:Number;
    static var RETURNINDEXEDARRAY:Number;
    static var UNIQUESORT:Number;
    var length:Number;
    function Array(value);
    function concat(value):Array;
    function join(delimiter:String):String;
    function pop();
    function push(value):Number;
    function reverse():Void;
    function shift();
    function slice(startIndex:Number, endIndex:Number):Array;
    function sort(compare:Object, options:Number):Array;
    function sortOn(fieldName:Object, options:Object):Array;
    function splice(startIndex:Number, deleteCount:Number, value):Array;
    function unshift(value):Number;
}
intrinsic class String {
    var length:Number;
    function String(value);
    function charAt(index:Number):String;
    function charCodeAt(index:Number):Number;
    function concat(value:Object):String;
    function indexOf(value:String, startIndex:Number):Number;
    function lastIndexOf(value:String, startIndex:Number):Number;
    function slice(start:Number, end:Number):String;
    function split(delimiter:String, limit:Number):Array;
    function substr(start:Number, length:Number):String;
    function substring(start:Number, end:Number):String;
    function toLowerCase():String;
    function toUpperCase():String;
    static function fromCharCode():String;
}
intrinsic class Number {
    static var MAX_VALUE:Number;
    static var MIN_VALUE:Number;
    static var NaN:Number;
    static var NEGATIVE_INFINITY:Number;
    static var POSITIVE_INFINITY:Number;
    function Number(value);
    function toString(radix:Number):String;
}
intrinsic class Boolean {
    function Boolean(value);
}
intrinsic class Date {
    function Date(yearOrTimevalue:Number, month:Number, date:Number, hour:Number, minute:Number,
                  second:Number, millisecond:Number);
    function getDate():Number;
    function getDay():Number;
    function getFullYear():Number;
    function getHours():Number;
    function getMilliseconds():Number;
    function getMinutes():Number;
    function getMonth():Number;
    function getSeconds():Number;
    function getTime():Number;
    function getTimezoneOffset():Number;
    function getUTCDate():Number;
    function getUTCDay():Number;
    function getUTCFullYear():Number;
    function getUTCHours():Number;
    function getUTCMilliseconds():Number;
    function getUTCMinutes():Number;
    function getUTCMonth():Number;
    function getUTCSeconds():Number;
    function getYear():Number;
    function setDate(value:Number):Number;
    function setFullYear(year:Number, month:Number, date:Number):Number;
    function setHours(value:Number):Number;
    function setMilliseconds(value:Number):Number;
    function setMinutes(value:Number):Number;
    function setMonth(value:Number):Number;
    function setSeconds(value:Number):Number;
    function setTime(value:Number):Number;
    function setUTCDate(value:Number):Number;
    function setUTCFullYear(year:Number, month:Number, date:Number):Number;
    function setUTCHours(hour:Number, minute:Number, second:Number, millisecond:Number):Number;
    function setUTCMilliseconds(value:Number):Number;
    function setUTCMinutes(minute:Number, second:Number, millisecond:Number):Number;
    function setUTCMonth(month:Number, date:Number):Number;
    function setUTCSeconds(second:Number, millisecond:Number):Number;
    function setYear(value:Number):Number;
    static function UTC(year:Number, month:Number, date:Number, hour:Number, minute:Number,
                        second:Number, millisecond:Number):Number;
}
intrinsic class Error {
    var message:String;
    var name:String;
    function Error(message:String);
}
intrinsic class Math {
    static var E:Number;
    static var LN10:Number;
    static var LN2:Number;
    static var LOG10E:Number;
    static var LOG2E:Number;
    static var PI:Number;
    static var SQRT1_2:Number;
    static var SQRT2:Number;
    static function abs(x:Number):Number;
    static function acos(x:Number):Number;
    static function asin(x:Number):Number;
    static function atan(x:Number):Number;
    static function atan2(y:Number, x:Number):Number;
    static function ceil(x:Number):Number;
    static function cos(x:Number):Number;
    static function exp(x:Number):Number;
    static function floor(x:Number):Number;
    static function log(x:Number):Number;
    static function max(x:Number, y:Number):Number;
    static function min(x:Number, y:Number):Number;
    static function pow(x:Number, y:Number):Number;
    static function random():Number;
    static function round(x:Number):Number;
    static function sin(x:Number):Number;
    static function sqrt(x:Number):Number;
    static function tan(x:Number):Number;
}
intrinsic class AsBroadcaster {
    static function initialize(target:Object):Void;
}
dynamic intrinsic class MovieClip {
    var _alpha:Number;
    var _currentframe:Number;
    var _droptarget:String;
    var _focusrect:Boolean;
    var _framesloaded:Number;
    var _height:Number;
    var _lockroot:Boolean;
    var _name:String;
    var _quality:String;
    var _rotation:Number;
    var _soundbuftime:Number;
    var _target:String;
    var _totalframes:Number;
    var _url:String;
    var _visible:Boolean;
    var _width:Number;
    var _x:Number;
    var _xmouse:Number;
    var _xscale:Number;
    var _y:Number;
    var _ymouse:Number;
    var _yscale:Number;
    var enabled:Boolean;
    var focusEnabled:Boolean;
    var hitArea:Object;
    var menu:ContextMenu;
    var tabChildren:Boolean;
    var tabEnabled:Boolean;
    var tabIndex:Number;
    var trackAsMenu:Boolean;
    var useHandCursor:Boolean;
    function attachAudio(source:Object):Void;
    function attachMovie(id:String, name:String, depth:Number, initObject:Object):MovieClip;
    function beginFill(rgb:Number, alpha:Number):Void;
    function beginGradientFill(fillType:String, colors:Array, alphas:Array, ratios:Array,
                               matrix:Object):Void;
    function clear():Void;
    function createEmptyMovieClip(name:String, depth:Number):MovieClip;
    function createTextField(name:String, depth:Number, x:Number, y:Number, width:Number,
                             height:Number):TextField;
    function curveTo(controlX:Number, controlY:Number, anchorX:Number, anchorY:Number):Void;
    function duplicateMovieClip(name:String, depth:Number, initObject:Object):MovieClip;
    function endFill():Void;
    function getBounds(targetSpace:Object):Object;
    function getBytesLoaded():Number;
    function getBytesTotal():Number;
    function getDepth():Number;
    function getInstanceAtDepth(depth:Number):MovieClip;
    function getNextHighestDepth():Number;
    function getSWFVersion():Number;
    function getTextSnapshot():TextSnapshot;
    function getURL(url:String, window:String, method:String):Void;
    function globalToLocal(point:Object):Void;
    function gotoAndPlay(frame:Object):Void;
    function gotoAndStop(frame:Object):Void;
    function hitTest():Boolean;
    function lineStyle(thickness:Number, rgb:Number, alpha:Number):Void;
    function lineTo(x:Number, y:Number):Void;
    function loadMovie(url:String, method:String):Void;
    function loadVariables(url:String, method:String):Void;
    function localToGlobal(point:Object):Void;
    function moveTo(x:Number, y:Number):Void;
    function nextFrame():Void;
    function play():Void;
    function prevFrame():Void;
    function removeMovieClip():Void;
    function setMask(mask:MovieClip):Void;
    function startDrag(lockCenter:Boolean, left:Number, top:Number, right:Number,
                       bottom:Number):Void;
    function stop():Void;
    function stopDrag():Void;
    function swapDepths(target:Object):Void;
    function unloadMovie():Void;
    function onData():Void;
    function onDragOut():Void;
    function onDragOver():Void;
    function onEnterFrame():Void;
    function onKeyDown():Void;
    function onKeyUp():Void;
    function onKillFocus(newFocus:Object):Void;
    function onLoad():Void;
    function onMouseDown():Void;
    function onMouseMove():Void;
    function onMouseUp():Void;
    function onPress():Void;
    function onRelease():Void;
    function onReleaseOutside():Void;
    function onRollOut():Void;
    function onRollOver():Void;
    function onSetFocus(oldFocus:Object):Void;
    function onUnload():Void;
}
intrinsic class Button {
    var _alpha:Number;
    var _focusrect:Boolean;
    var _height:Number;
    var _name:String;
    var _quality:String;
    var _rotation:Number;
    var _soundbuftime:Number;
    var _target:String;
    var _url:String;
    var _visible:Boolean;
    var _width:Number;
    var _x:Number;
    var _xmouse:Number;
    var _xscale:Number;
    var _y:Number;
    var _ymouse:Number;
    var _yscale:Number;
    var enabled:Boolean;
    var menu:ContextMenu;
    var tabEnabled:Boolean;
    var tabIndex:Number;
    var trackAsMenu:Boolean;
    var useHandCursor:Boolean;
    function getDepth():Number;
}
dynamic intrinsic class TextField {
    var _alpha:Number;
    var _height:Number;
    var _name:String;
    var _rotation:Number;
    var _target:String;
    var _url:String;
    var _visible:Boolean;
    var _width:Number;
    var _x:Number;
    var _xmouse:Number;
    var _xscale:Number;
    var _y:Number;
    var _ymouse:Number;
    var _yscale:Number;
    var autoSize:Object;
    var background:Boolean;
    var backgroundColor:Number;
    var border:Boolean;
    var borderColor:Number;
    var bottomScroll:Number;
    var condenseWhite:Boolean;
    var embedFonts:Boolean;
    var hscroll:Number;
    var html:Boolean;
    var htmlText:String;
    var length:Number;
    var maxChars:Number;
    var maxhscroll:Number;
    var maxscroll:Number;
    var menu:ContextMenu;
    var mouseWheelEnabled:Boolean;
    var multiline:Boolean;
    var password:Boolean;
    var restrict:String;
    var scroll:Number;
    var selectable:Boolean;
    var styleSheet:TextField.StyleSheet;
    var tabEnabled:Boolean;
    var tabIndex:Number;
    var text:String;
    var textColor:Number;
    var textHeight:Number;
    var textWidth:Number;
    var type:String;
    var variable:String;
    var wordWrap:Boolean;
    function addListener(listener:Object):Boolean;
    function getDepth():Number;
    function getFontList():Array;
    function getNewTextFormat():TextFormat;
    function getTextFormat(beginIndex:Number, endIndex:Number):TextFormat;
    function removeListener(listener:Object):Boolean;
    function removeTextField():Void;
    function replaceSel(text:String):Void;
    function replaceText(beginIndex:Number, endIndex:Number, text:String):Void;
    function setNewTextFormat(format:TextFormat):Void;
    function setTextFormat():Void;
    function onChanged(changedField:TextField):Void;
    function onKillFocus(newFocus:Object):Void;
    function onScroller(scrolledField:TextField):Void;
    function onSetFocus(oldFocus:Object):Void;
}
intrinsic class TextField.StyleSheet {
    function clear():Void;
    function getStyle(name:String):Object;
    function getStyleNames():Array;
    function load(url:String):Boolean;
    function parseCSS(cssText:String):Boolean;
    function setStyle(name:String, style:Object):Void;
    function transform(style:Object):TextFormat;
    function onLoad(success:Boolean):Void;
}
intrinsic class TextFormat {
    var align:String;
    var blockIndent:Number;
    var bold:Boolean;
    var bullet:Boolean;
    var color:Number;
    var font:String;
    var indent:Number;
    var italic:Boolean;
    var leading:Number;
    var leftMargin:Number;
    var rightMargin:Number;
    var size:Number;
    var tabStops:Array;
    var target:String;
    var underline:Boolean;
    var url:String;
    function TextFormat(font:String, size:Number, color:Number, bold:Boolean, italic:Boolean,
                        underline:Boolean, url:String, target:String, align:String,
                        leftMargin:Number, rightMargin:Number, indent:Number, leading:Number);
    function getTextExtent(text:String, width:Number):Object;
}
intrinsic class TextSnapshot {
    function findText(startIndex:Number, textToFind:String, caseSensitive:Boolean):Number;
    function getCount():Number;
    function getSelected(start:Number, end:Number):Boolean;
    function getSelectedText(includeLineEndings:Boolean):String;
    function getText(start:Number, end:Number, includeLineEndings:Boolean):String;
    function hitTestTextNearPos(x:Number, y:Number, closeDist:Number):Number;
    function setSelectColor(color:Number):Void;
    function setSelected(start:Number, end:Number, select:Boolean):Void;
}
intrinsic class Sound {
    var duration:Number;
    var id3:Object;
    var position:Number;
    function Sound(target:Object);
    function attachSound(id:String):Void;
    function getBytesLoaded():Number;
    function getBytesTotal():Number;
    function getPan():Number;
    function getTransform():Object;
    function getVolume():Number;
    function loadSound(url:String, isStreaming:Boolean):Void;
    function setPan(value:Number):Void;
    function setTransform(transformObject:Object):Void;
    function setVolume(value:Number):Void;
    function start(secondOffset:Number, loops:Number):Void;
    function stop(linkageID:String):Void;
    function onID3():Void;
    function onLoad(success:Boolean):Void;
    function onSoundComplete():Void;
}
intrinsic class Color {
    function Color(target:Object);
    function getRGB():Number;
    function getTransform():Object;
    function setRGB(rgb:Number):Void;
    function setTransform(transformObject:Object):Void;
}
intrinsic class Key {
    static var BACKSPACE:Number;
    static var CAPSLOCK:Number;
    static var CONTROL:Number;
    static var DELETEKEY:Number;
    static var DOWN:Number;
    static var END:Number;
    static var ENTER:Number;
    static var ESCAPE:Number;
    static var HOME:Number;
    static var INSERT:Number;
    static var LEFT:Number;
    static var PGDN:Number;
    static var PGUP:Number;
    static var RIGHT:Number;
    static var SHIFT:Number;
    static var SPACE:Number;
    static var TAB:Number;
    static var UP:Number;
    static function addListener(listener:Object):Void;
    static function getAscii():Number;
    static function getCode():Number;
    static function isDown(code:Number):Boolean;
    static function isToggled(code:Number):Boolean;
    static function removeListener(listener:Object):Boolean;
}
intrinsic class Mouse {
    static function addListener(listener:Object):Void;
    static function hide():Number;
    static function removeListener(listener:Object):Boolean;
    static function show():Number;
}
intrinsic class Stage {
    static var align:String;
    static var height:Number;
    static var scaleMode:String;
    static var showMenu:Boolean;
    static var width:Number;
    static function addListener(listener:Object):Void;
    static function removeListener(listener:Object):Boolean;
}
intrinsic class Selection {
    static function addListener(listener:Object):Void;
    static function getBeginIndex():Number;
    static function getCaretIndex():Number;
    static function getEndIndex():Number;
    static function getFocus():String;
    static function removeListener(listener:Object):Boolean;
    static function setFocus(target:Object):Boolean;
    static function setSelection(beginIndex:Number, endIndex:Number):Void;
}
intrinsic class System {
    static var capabilities:Object;
    static var exactSettings:Boolean;
    static var security:Object;
    static var useCodepage:Boolean;
    static function setClipboard(text:String):Void;
    static function showSettings(panel:Number):Void;
    static function onStatus(info:Object):Void;
}
intrinsic class XMLNode {
    var attributes:Object;
    var childNodes:Array;
    var firstChild:XMLNode;
    var lastChild:XMLNode;
    var nextSibling:XMLNode;
    var nodeName:String;
    var nodeType:Number;
    var nodeValue:String;
    var parentNode:XMLNode;
    var previousSibling:XMLNode;
    function XMLNode(type:Number, value:String);
    function appendChild(node:XMLNode):Void;
    function cloneNode(deep:Boolean):XMLNode;
    function hasChildNodes():Boolean;
    function insertBefore(node:XMLNode, before:XMLNode):Void;
    function removeNode():Void;
}
intrinsic class XML extends XMLNode {
    var contentType:String;
    var docTypeDecl:String;
    var ignoreWhite:Boolean;
    var loaded:Boolean;
    var status:Number;
    var xmlDecl:String;
    function XML(text:String);
    function addRequestHeader(header:Object, value:String):Void;
    function createElement(name:String):XMLNode;
    function createTextNode(value:String):XMLNode;
    function getBytesLoaded():Number;
    function getBytesTotal():Number;
    function load(url:String):Boolean;
    function parseXML(value:String):Void;
    function send(url:String, target:String):Boolean;
    function sendAndLoad(url:String, resultXML:XML):Void;
    function onData(source:String):Void;
    function onLoad(success:Boolean):Void;
}
intrinsic class XMLSocket {
    function close():Void;
    function connect(host:String, port:Number):Boolean;
    function send(data:Object):Void;
    function onClose():Void;
    function onConnect(success:Boolean):Void;
    function onData(source:String):Void;
    function onXML(source:XML):Void;
}
dynamic intrinsic class LoadVars {
    var contentType:String;
    var loaded:Boolean;
    function addRequestHeader(header:Object, value:String):Void;
    function decode(text:String):Void;
    function getBytesLoaded():Number;
    function getBytesTotal():Number;
    function load(url:String):Boolean;
    function send(url:String, target:String, method:String):Boolean;
    function sendAndLoad(url:String, target:Object, method:String):Boolean;
    function onData(source:String):Void;
    function onLoad(success:Boolean):Void;
}
dynamic intrinsic class LocalConnection {
    function allowDomain(domain:String):Boolean;
    function allowInsecureDomain(domain:String):Boolean;
    function close():Void;
    function connect(name:String):Boolean;
    function domain():String;
    function send(name:String, method:String):Boolean;
}
dynamic intrinsic class SharedObject {
    var data:Object;
    function clear():Void;
    function flush(minimumDiskSpace:Number):Object;
    function getSize():Number;
    static function getLocal(name:String, localPath:String, secure:Boolean):SharedObject;
    function onStatus(info:Object):Void;
}
dynamic intrinsic class ContextMenu {
    var builtInItems:Object;
    var customItems:Array;
    function ContextMenu(callback:Function);
    function copy():ContextMenu;
    function hideBuiltInItems():Void;
    function onSelect(item:Object, menu:ContextMenu):Void;
}
dynamic intrinsic class ContextMenuItem {
    var caption:String;
    var enabled:Boolean;
    var separatorBefore:Boolean;
    var visible:Boolean;
    function ContextMenuItem(caption:String, callback:Function, separatorBefore:Boolean,
                             enabled:Boolean, visible:Boolean);
    function copy():ContextMenuItem;
    function onSelect(target:Object, item:ContextMenuItem):Void;
}
intrinsic class MovieClipLoader {
    function addListener(listener:Object):Boolean;
    function getProgress(target:Object):Object;
    function loadClip(url:String, target:Object):Boolean;
    function removeListener(listener:Object):Boolean;
    function unloadClip(target:Object):Boolean;
}
intrinsic class Camera {
    var activityLevel:Number;
    var bandwidth:Number;
    var currentFps:Number;
    var fps:Number;
    var height:Number;
    var index:Number;
    var motionLevel:Number;
    var motionTimeOut:Number;
    var muted:Boolean;
    var name:String;
    var quality:Number;
    var width:Number;
    static var names:Array;
    static function get(index:Number):Camera;
    function setMode(width:Number, height:Number, fps:Number, favorArea:Boolean):Void;
    function setMotionLevel(motionLevel:Number, timeOut:Number):Void;
    function setQuality(bandwidth:Number, quality:Number):Void;
    function onActivity(active:Boolean):Void;
    function onStatus(info:Object):Void;
}
intrinsic class Microphone {
    var activityLevel:Number;
    var gain:Number;
    var index:Number;
    var muted:Boolean;
    var name:String;
    var rate:Number;
    var silenceLevel:Number;
    var silenceTimeOut:Number;
    var useEchoSuppression:Boolean;
    static var names:Array;
    static function get(index:Number):Microphone;
    function setGain(gain:Number):Void;
    function setRate(rate:Number):Void;
    function setSilenceLevel(level:Number, timeOut:Number):Void;
    function setUseEchoSuppression(useEchoSuppression:Boolean):Void;
    function onActivity(active:Boolean):Void;
    function onStatus(info:Object):Void;
}
dynamic intrinsic class NetConnection {
    function connect(targetURI:String):Boolean;
    function close():Void;
}
dynamic intrinsic class NetStream {
    var bufferLength:Number;
    var bufferTime:Number;
    var bytesLoaded:Number;
    var bytesTotal:Number;
    var currentFps:Number;
    var time:Number;
    function NetStream(connection:NetConnection);
    function close():Void;
    function pause(flag:Boolean):Void;
    function play(name:Object, start:Number, length:Number, reset:Object):Void;
    function seek(offset:Number):Void;
    function setBufferTime(bufferTime:Number):Void;
    function onStatus(info:Object):Void;
}
intrinsic class Video {
    var _alpha:Number;
    var _height:Number;
    var _name:String;
    var _rotation:Number;
    var _visible:Boolean;
    var _width:Number;
    var _x:Number;
    var _xscale:Number;
    var _y:Number;
    var _yscale:Number;
    var deblocking:Number;
    var height:Number;
    var smoothing:Boolean;
    var width:Number;
    function attachVideo(source:Object):Void;
    function clear():Void;
}
intrinsic class PrintJob {
    var orientation:String;
    var pageHeight:Number;
    var pageWidth:Number;
    var paperHeight:Number;
    var paperWidth:Number;
    function addPage(target:Object, printArea:Object, options:Object, frameNum:Number):Boolean;
    function send():Void;
    function start():Boolean;
}
intrinsic class CustomActions {
    static function get(name:String):String;
    static function install(name:String, data:String):Boolean;
    static function list():Array;
    static function uninstall(name:String):Boolean;
}
intrinsic class Accessibility {
    static function isActive():Boolean;
    static function updateProperties():Void;
}
)";
}

} // namespace ascompiler
