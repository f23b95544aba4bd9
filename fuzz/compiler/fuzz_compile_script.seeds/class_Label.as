// One line of read-only text. The symbol holds the text field labelField; the component sizes
// it to its own width and height.
class mx.controls.Label extends mx.core.UIObject
{
    var labelField:TextField;

    private var __text:String = "";
    private var __html:Boolean = false;
    private var __autoSize:String = "none";

    function Label()
    {
        super();
    }

    function init():Void
    {
        super.init();
        this.labelField.selectable = false;
        this.labelField.html = this.__html;
        this.labelField.autoSize = this.__autoSize;
        this.showText();
    }

    function size():Void
    {
        this.labelField._width = this.__width;
        this.labelField._height = this.__height;
    }

    // The text may be set before the class has initialised the instance (by the parameters of
    // its placement), so it is kept here and shown once the field is there.
    function get text():String
    {
        return this.__text;
    }

    function set text(value:String):Void
    {
        this.__text = value;
        this.showText();
    }

    function get html():Boolean
    {
        return this.__html;
    }

    function set html(value:Boolean):Void
    {
        this.__html = value;
        this.labelField.html = value;
        this.showText();
    }

    function get autoSize():String
    {
        return this.__autoSize;
    }

    function set autoSize(value:String):Void
    {
        this.__autoSize = value;
        this.labelField.autoSize = value;
    }

    private function showText():Void
    {
        if (this.labelField == undefined) {
            return;
        }
        if (this.__html) {
            this.labelField.htmlText = this.__text;
        } else {
            this.labelField.text = this.__text;
        }
    }
}
