// The base of every component clip. A component symbol holds a hidden rectangle named
// boundingBox_mc that gives its natural size; the scale the instance was placed with becomes the
// component's width and height instead, so that text and borders are never stretched.
//
// The kit names members through `this` throughout: a method's scope chain does not hold the
// instance, so the prefix is what makes a name a member rather than a timeline variable.
class mx.core.UIObject extends MovieClip
{
    var boundingBox_mc:MovieClip;
    var minWidth:Number = 0;
    var minHeight:Number = 0;

    private var __width:Number;
    private var __height:Number;
    private var initialized:Boolean = false;
    private var events:mx.events.EventDispatcher;

    function UIObject()
    {
        this.events = new mx.events.EventDispatcher();
        this.__width = this.boundingBox_mc._width * this._xscale / 100;
        this.__height = this.boundingBox_mc._height * this._yscale / 100;
        this.boundingBox_mc._visible = false;
        this._xscale = 100;
        this._yscale = 100;
        this.init();
        this.initialized = true;
        this.size();
    }

    // Sets up the component's parts once its parameters are known; subclasses extend it.
    function init():Void
    {
    }

    // Lays the parts out for __width by __height; subclasses draw here.
    function size():Void
    {
    }

    function setSize(w:Number, h:Number):Void
    {
        this.__width = Math.max(w, this.minWidth);
        this.__height = Math.max(h, this.minHeight);
        if (this.initialized) {
            this.size();
        }
    }

    function get width():Number
    {
        return this.__width;
    }

    function get height():Number
    {
        return this.__height;
    }

    function get visible():Boolean
    {
        return this._visible;
    }

    function set visible(value:Boolean):Void
    {
        this._visible = value;
    }

    function move(x:Number, y:Number):Void
    {
        this._x = x;
        this._y = y;
    }

    function addEventListener(type:String, listener):Void
    {
        this.events.addEventListener(type, listener);
    }

    function removeEventListener(type:String, listener):Void
    {
        this.events.removeEventListener(type, listener);
    }

    function dispatchEvent(event:Object):Void
    {
        if (event.target == undefined) {
            event.target = this;
        }
        this.events.dispatchEvent(event);
    }

    // Outlines a rectangle with the drawing pen on `clip`, filled when fillColor is given.
    function drawRect(clip:MovieClip, x:Number, y:Number, w:Number, h:Number, lineColor:Number,
                      fillColor:Number):Void
    {
        if (lineColor != undefined) {
            clip.lineStyle(1, lineColor, 100);
        } else {
            clip.lineStyle();
        }
        if (fillColor != undefined) {
            clip.beginFill(fillColor, 100);
        }
        clip.moveTo(x, y);
        clip.lineTo(x + w, y);
        clip.lineTo(x + w, y + h);
        clip.lineTo(x, y + h);
        clip.lineTo(x, y);
        if (fillColor != undefined) {
            clip.endFill();
        }
    }
}
