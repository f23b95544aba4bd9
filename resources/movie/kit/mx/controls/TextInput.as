// A single-line text entry. The symbol holds the text field `label` at 2, 2; the component draws
// the border around it and hands its settings (editable, password, maxChars, restrict) to that
// field, so the field's text is always the input's text.
class mx.controls.TextInput extends mx.core.UIComponent
{
    var label:TextField;
    var borderColor:Number = 0x919999;
    var backgroundColor:Number = 0xFFFFFF;
    var disabledColor:Number = 0xEEEEEE;

    private var __editable:Boolean = true;
    private var __password:Boolean = false;
    private var __maxChars:Number = null;
    private var __restrict:String = null;

    function TextInput()
    {
        super();
    }

    function init():Void
    {
        super.init();
        this.applySettings();
        var input:mx.controls.TextInput = this;
        this.label.onSetFocus = function() {
            input.showFocusRing(true);
        };
        this.label.onKillFocus = function() {
            input.showFocusRing(false);
        };
        this.label.onChanged = function() {
            input.dispatchEvent({type: "change"});
        };
    }

    function getFocusTarget():Object
    {
        return this.label;
    }

    function size():Void
    {
        this.clear();
        var fill:Number = this.enabled ? this.backgroundColor : this.disabledColor;
        this.drawRect(this, 0, 0, this.__width, this.__height, this.borderColor, fill);
        this.drawFocusRing();
    }

    function get text():String
    {
        return this.label.text;
    }

    function set text(value:String):Void
    {
        this.label.text = value;
    }

    function get editable():Boolean
    {
        return this.__editable;
    }

    function set editable(value:Boolean):Void
    {
        this.__editable = value;
        this.applySettings();
    }

    function get password():Boolean
    {
        return this.__password;
    }

    function set password(value:Boolean):Void
    {
        this.__password = value;
        this.applySettings();
    }

    function get maxChars():Number
    {
        return this.__maxChars;
    }

    function set maxChars(value:Number):Void
    {
        this.__maxChars = value;
        this.applySettings();
    }

    // An empty text allows every character, like null.
    function get restrict():String
    {
        return this.__restrict;
    }

    function set restrict(value:String):Void
    {
        this.__restrict = (value == "") ? null : value;
        this.applySettings();
    }

    // The parameters of the placement arrive before the class initialises the instance; the
    // field takes them whenever it is there.
    private function applySettings():Void
    {
        if (this.label == undefined) {
            return;
        }
        this.label.type = this.__editable ? "input" : "dynamic";
        this.label.password = this.__password;
        this.label.maxChars = this.__maxChars;
        this.label.restrict = this.__restrict;
    }

    // Accessibility: editable text whose value is the text, except in password mode, where it
    // is protected and gives nothing away.
    function get_accRole(part:Number):Number
    {
        return 42;
    }

    function get_accState(part:Number):Number
    {
        var state:Number = this.__password ? 536870912 : 0;
        if (!this.__editable) {
            state = state | 64;
        }
        return state;
    }

    function get_accValue(part:Number):String
    {
        return this.__password ? "" : this.label.text;
    }
}
