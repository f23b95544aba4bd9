// A vertical scroll bar drawn into a clip of its own: an arrow button at each end and a thumb
// whose length shows the visible share of the rows. It tells its owner the new position through
// owner.onScroll(position); it keeps no rows itself.
class mx.controls.scrollClasses.ScrollBar
{
    var trackColor:Number = 0xEEEEEE;
    var partColor:Number = 0xDDE3E3;
    var lineColor:Number = 0x919999;
    var arrowColor:Number = 0x333333;

    private var clip:MovieClip;
    private var owner:Object;
    private var barWidth:Number;
    private var barHeight:Number;
    private var position:Number = 0;
    private var maxPosition:Number = 0;
    private var pageSize:Number = 1;

    function ScrollBar(parent:MovieClip, name:String, depth:Number, owner:Object)
    {
        this.owner = owner;
        this.clip = parent.createEmptyMovieClip(name, depth);
        // Only the parts take the mouse: a clip with handlers of its own would keep every press
        // inside it from reaching them.
        this.clip.createEmptyMovieClip("track_mc", 1);
        this.clip.createEmptyMovieClip("up_mc", 2);
        this.clip.createEmptyMovieClip("down_mc", 3);
        this.clip.createEmptyMovieClip("thumb_mc", 4);
        var bar:mx.controls.scrollClasses.ScrollBar = this;
        this.clip.up_mc.onPress = function() {
            bar.scrollBy(-1);
        };
        this.clip.down_mc.onPress = function() {
            bar.scrollBy(1);
        };
        this.clip.track_mc.onPress = function() {
            bar.pageTowards(this._ymouse);
        };
        this.clip.track_mc.useHandCursor = false;
        this.clip.up_mc.useHandCursor = false;
        this.clip.down_mc.useHandCursor = false;
        this.clip.track_mc.tabEnabled = false;
        this.clip.up_mc.tabEnabled = false;
        this.clip.down_mc.tabEnabled = false;
    }

    function layout(x:Number, width:Number, height:Number):Void
    {
        this.clip._x = x;
        this.barWidth = width;
        this.barHeight = height;
        this.draw();
    }

    // `count` rows of which `visible` show at once.
    function setRange(count:Number, visible:Number):Void
    {
        this.pageSize = visible;
        this.maxPosition = Math.max(0, count - visible);
        this.position = Math.min(this.position, this.maxPosition);
        this.draw();
    }

    function setPosition(value:Number):Void
    {
        this.position = Math.max(0, Math.min(this.maxPosition, value));
        this.draw();
    }

    function setVisible(value:Boolean):Void
    {
        this.clip._visible = value;
    }

    function scrollBy(rows:Number):Void
    {
        var old:Number = this.position;
        this.setPosition(this.position + rows);
        if (this.position != old) {
            this.owner.onScroll(this.position);
        }
    }

    function pageTowards(y:Number):Void
    {
        if (y < this.clip.thumb_mc._y) {
            this.scrollBy(-this.pageSize);
        } else if (y > this.clip.thumb_mc._y + this.clip.thumb_mc._height) {
            this.scrollBy(this.pageSize);
        }
    }

    private function draw():Void
    {
        var w:Number = this.barWidth;
        var arrow:Number = w;
        var track:Number = Math.max(0, this.barHeight - 2 * arrow);

        this.clip.track_mc.clear();
        this.fillRect(this.clip.track_mc, 0, 0, w, this.barHeight, this.trackColor);

        this.clip.up_mc.clear();
        this.fillRect(this.clip.up_mc, 0, 0, w, arrow, this.partColor);
        this.drawArrow(this.clip.up_mc, w / 2, arrow / 2, -1);

        this.clip.down_mc._y = this.barHeight - arrow;
        this.clip.down_mc.clear();
        this.fillRect(this.clip.down_mc, 0, 0, w, arrow, this.partColor);
        this.drawArrow(this.clip.down_mc, w / 2, arrow / 2, 1);

        var rows:Number = this.maxPosition + this.pageSize;
        var thumbLength:Number = Math.max(8, track * this.pageSize / rows);
        var travel:Number = track - thumbLength;
        var offset:Number = this.maxPosition > 0 ? travel * this.position / this.maxPosition : 0;
        this.clip.thumb_mc._y = arrow + offset;
        this.clip.thumb_mc.clear();
        this.fillRect(this.clip.thumb_mc, 0, 0, w, thumbLength, this.partColor);
    }

    private function fillRect(target:MovieClip, x:Number, y:Number, w:Number, h:Number,
                              color:Number):Void
    {
        target.lineStyle(1, this.lineColor, 100);
        target.beginFill(color, 100);
        target.moveTo(x, y);
        target.lineTo(x + w, y);
        target.lineTo(x + w, y + h);
        target.lineTo(x, y + h);
        target.lineTo(x, y);
        target.endFill();
    }

    // A small triangle pointing up (direction -1) or down (direction 1).
    private function drawArrow(target:MovieClip, cx:Number, cy:Number, direction:Number):Void
    {
        target.lineStyle();
        target.beginFill(this.arrowColor, 100);
        target.moveTo(cx - 4, cy - 2 * direction);
        target.lineTo(cx + 4, cy - 2 * direction);
        target.lineTo(cx, cy + 2 * direction);
        target.lineTo(cx - 4, cy - 2 * direction);
        target.endFill();
    }
}
